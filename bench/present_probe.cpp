// Preloaded into the real demo (LD_PRELOAD) to time its presents from the outside: it stands in
// for SDL_UpdateWindowSurfaceRects, through which the demo shows each frame, notes the moment
// of each call and passes it on. After a warm-up
// it writes the figures of kFrames frames to the file named by PRESENT_PROBE_OUT, once.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/pacing.h"

namespace {

constexpr int kWarmUpFrames = 60;  // the window is mapped and placed in the first second
constexpr int kFrames = 600;

struct Probe {
  int seen = 0;
  std::vector<std::int64_t> presents;
  std::int64_t cpu_at_first = 0;

  Probe() { presents.reserve(kFrames + 1); }

  void Note() {
    if (++seen <= kWarmUpFrames || presents.size() > kFrames)
      return;
    const std::int64_t now = bench::SteadyNow();
    if (presents.empty())
      cpu_at_first = bench::ProcessCpuNow();
    presents.push_back(now);
    if (presents.size() == kFrames + 1)
      Write(bench::Summarise(presents, bench::ProcessCpuNow() - cpu_at_first));
  }

  static void Write(const bench::Pacing& pacing) {
    const char* path = std::getenv("PRESENT_PROBE_OUT");
    if (std::FILE* out = path ? std::fopen(path, "w") : nullptr) {
      std::fprintf(out, "%s\n", bench::Describe(pacing).c_str());
      std::fclose(out);
    }
  }
};

}  // namespace

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static Probe probe;
  static const auto pass_on = reinterpret_cast<int (*)(SDL_Window*, const SDL_Rect*, int)>(
      dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  probe.Note();
  return pass_on(window, rects, count);
}
