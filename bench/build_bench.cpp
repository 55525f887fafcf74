// Building the cloth of N x N particles through the engine's creation functions, beside
// building the same cloth straight into flat arrays. After timing, the program builds both once
// more and exits with an error unless they hold the same particles and constraints, to the bit.
//
// The heap keeps what is freed instead of giving it back to the system, so that every build
// after the first reuses memory that the one before it freed, as the engine's arenas always do:
// the times then compare the builds' own work, not the page faults of fresh memory, whose
// number would depend on what the heap happened to hold.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>

#include "bench/cloth.h"
#include "bench/flat_world.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr std::int32_t kSizes[] = {32, 100, 316};
// Blocks up to this size come from the heap, and the heap keeps this much free at its top: the
// largest the allocator accepts, and far more than any array of the largest cloth.
constexpr int kKeptBytes = 32 << 20;

// Times build once per iteration; what it built is released untimed, by release.
template <class Build, class Release>
void TimeBuilds(benchmark::State& state, Build&& build, Release&& release) {
  for (auto _ : state) {
    auto built = build();
    benchmark::DoNotOptimize(built);
    state.PauseTiming();
    release(built);
    state.ResumeTiming();
  }
}

void EngineBuild(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  bench::ResetEngineLists();
  TimeBuilds(
      state, [&] { return bench::MakeCloth(n); },
      [](verlet2d::Ref<verlet2d::PhysicsWorld>& world) {
        world.reset();
        bench::ResetEngineLists();  // WorldList held the world too
      });
}

void FlatBuild(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TimeBuilds(
      state, [&] { return bench::FlatWorld::Cloth(n); },
      [](bench::FlatWorld& flat) { flat = bench::FlatWorld(); });
}

// The floor and the engine side by side for each size, as in step_bench.
void RegisterPairs() {
  for (std::int32_t n : kSizes) {
    benchmark::RegisterBenchmark("FlatBuild", FlatBuild)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EngineBuild", EngineBuild)->Arg(n)->Unit(benchmark::kMillisecond);
  }
}

bool EngineBuildsTheFloorsCloth() {
  bool same = true;
  for (std::int32_t n : kSizes) {
    bench::ResetEngineLists();
    if (!(bench::FlatWorld::CopyOf(*bench::MakeCloth(n)) == bench::FlatWorld::Cloth(n))) {
      std::fprintf(stderr, "MISMATCH: the %dx%d cloths differ\n", n, n);
      same = false;
    }
  }
  bench::ResetEngineLists();
  return same;
}

void AddRatios(bench::RatioReporter& reporter) {
  reporter.AddEngineOverFloor("time to build", "EngineBuild", "FlatBuild", kSizes);
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, kKeptBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptBytes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  RegisterPairs();
  bench::RatioReporter reporter;
  AddRatios(reporter);
  bench::RunWithRatios(reporter);
  if (!EngineBuildsTheFloorsCloth())
    return 1;
  std::printf("engine and floor build the same cloth at every size\n");
  return 0;
}
