// The demo's frame, offscreen: clear, the scene's step (60 lines, 4 discs) and the present of
// what changed in the canvas into the window's framebuffer, on SDL's offscreen video driver,
// so that nothing leaves the process. Frame times one frame as fast as it goes, and the
// FrameClear, FrameStep and FramePresent benchmarks each time one part of such frames;
// FramePresentAll times the present of the whole canvas, as after an exposure. PacedLoop runs
// 600 frames on the real clock, paced as the demo paces them, and reports their intervals and
// CPU share. CanvasLine times single lines drawn into the canvas: one across it, and two with
// far ends, which the canvas clips to what lies inside it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/cloth.h"
#include "bench/pacing.h"
#include "demo/scene.h"
#include "platform/draw.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/surface_copy.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFramesPerSecond = 60;
constexpr int kPacedFrames = 600;

// The window's drawing path without a window system: a canvas of our own, whose changes are
// copied at each present into the window's surface.
class OffscreenWindow final : public platform::DrawTarget {
 public:
  OffscreenWindow() : canvas_(kWidth, kHeight) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
      window_ = SDL_CreateWindow("frame", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
    if (!window_ || !SDL_GetWindowSurface(window_)) {
      std::fprintf(stderr, "no offscreen window: %s\n", SDL_GetError());
      std::exit(1);
    }
    platform::SetDrawTarget(this);
  }
  ~OffscreenWindow() override {
    platform::SetDrawTarget(nullptr);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  // From now on each present first waits for its slot, as the demo's window does.
  void Pace(platform::FramePacer& pacer) { pacer_ = &pacer; }
  // The next present copies the whole canvas, as after an exposure.
  void CopyAllNext() { surface_copy_.CopyAllNext(); }

  void Clear() override { canvas_.Clear(); }
  void Line(float x1, float y1, float x2, float y2) override { canvas_.Line(x1, y1, x2, y2); }
  void FillOval(float x, float y, float w, float h) override { canvas_.FillOval(x, y, w, h); }
  void Present() override {
    if (pacer_)
      pacer_->WaitForNextSlot();
    platform::ShowCanvas(canvas_, surface_copy_, window_);
  }

 private:
  platform::Canvas canvas_;
  platform::SurfaceCopy surface_copy_;
  SDL_Window* window_ = nullptr;
  platform::FramePacer* pacer_ = nullptr;
};

// The demo's window and scene, offscreen.
struct OffscreenDemo {
  OffscreenDemo() {
    bench::ResetEngineLists();
    scene = demo::BuildScene();
  }
  OffscreenWindow window;
  demo::Scene scene;
};

void DrawFrame(const demo::Scene& scene) {
  platform::Clear();
  scene.world->Update();
  platform::Present();
}

void Frame(benchmark::State& state) {
  OffscreenDemo demo;
  for (auto _ : state) DrawFrame(demo.scene);
}

enum class FramePart { kClear, kStep, kPresent };

// Runs whole frames but times only one part of each, so that the part meets what a frame
// leaves it: a clear after a frame's drawing, a present of one frame's changes (or of the
// whole canvas, with copy_all).
void TimePart(benchmark::State& state, FramePart timed_part, bool copy_all = false) {
  using Clock = std::chrono::steady_clock;
  OffscreenDemo demo;
  for (auto _ : state) {
    Clock::duration part_time{};
    const auto run = [&](FramePart part, auto&& work) {
      const auto start = Clock::now();
      work();
      if (part == timed_part)
        part_time = Clock::now() - start;
    };
    if (copy_all)
      demo.window.CopyAllNext();
    run(FramePart::kClear, [] { platform::Clear(); });
    run(FramePart::kStep, [&] { demo.scene.world->Update(); });
    run(FramePart::kPresent, [] { platform::Present(); });
    state.SetIterationTime(std::chrono::duration<double>(part_time).count());
  }
}

void FrameClear(benchmark::State& state) {
  TimePart(state, FramePart::kClear);
}
void FrameStep(benchmark::State& state) {
  TimePart(state, FramePart::kStep);
}
void FramePresent(benchmark::State& state) {
  TimePart(state, FramePart::kPresent);
}
void FramePresentAll(benchmark::State& state) {
  TimePart(state, FramePart::kPresent, true);
}

void PacedLoop(benchmark::State& state) {
  OffscreenDemo demo;
  platform::SteadyClock clock;
  platform::FramePacer pacer(clock, kFramesPerSecond);
  demo.window.Pace(pacer);
  std::vector<std::int64_t> presents;
  presents.reserve(kPacedFrames + 1);
  DrawFrame(demo.scene);  // the frame whose present starts the first interval
  presents.push_back(bench::SteadyNow());
  const std::int64_t cpu_at_first = bench::ProcessCpuNow();
  for (auto _ : state) {
    DrawFrame(demo.scene);
    presents.push_back(bench::SteadyNow());
  }
  const bench::Pacing pacing = bench::Summarise(presents, bench::ProcessCpuNow() - cpu_at_first);
  state.counters["mean_ms"] = pacing.mean_interval_ms;
  state.counters["p95_ms"] = pacing.p95_interval_ms;
  state.counters["cpu_pct"] = pacing.cpu_percent;
}

// Lines toward points near 1e30 cost about what crossing the canvas costs, as only their part
// inside it is walked.
void CanvasLine(benchmark::State& state, float x1, float y1, float x2, float y2) {
  platform::Canvas canvas(kWidth, kHeight);
  for (auto _ : state) canvas.Line(x1, y1, x2, y2);
}

BENCHMARK(Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameClear)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FramePresent)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FramePresentAll)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PacedLoop)->Iterations(kPacedFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CanvasLine, Crossing, 0, 0, 799, 599)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CanvasLine, FromCentreToFar, 400, 300, 1e30f, 7.5e29f)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CanvasLine, FarToFar, -1e30f, -7.5e29f, 1e30f, 7.5e29f)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
