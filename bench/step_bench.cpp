// The engine's step on cloths of 32 x 32, 100 x 100 and 316 x 316 particles, beside the same
// step over flat arrays. Before timing anything, the program steps both from the same start
// and exits with an error unless every position agrees to the bit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "bench/cloth.h"
#include "bench/flat_world.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr std::int32_t kSizes[] = {32, 100, 316};
constexpr int kCheckedSteps = bench::kEpisodeSteps;

struct Cloth {
  verlet2d::Ref<verlet2d::PhysicsWorld> world;
  bench::MotionSnapshot start;
};

// Each cloth is built once, on first use, as building the largest takes seconds (its arrays
// grow 100 slots at a time); every run puts it back at its start.
Cloth& CachedCloth(std::int64_t n) {
  static std::map<std::int64_t, Cloth> cloths;
  auto found = cloths.find(n);
  if (found == cloths.end()) {
    auto world = bench::MakeCloth(static_cast<std::int32_t>(n));
    const bench::MotionSnapshot start(*world);
    found = cloths.emplace(n, Cloth{world, start}).first;
  }
  return found->second;
}

// Seconds per constraint visit.
void CountVisits(benchmark::State& state, const verlet2d::PhysicsWorld& world) {
  state.counters["per_visit"] = benchmark::Counter(
      static_cast<double>(bench::VisitsPerStep(world)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs step once per iteration, and restart, untimed, after every episode.
template <class Step, class Restart>
void TimeEpisodes(benchmark::State& state, Step&& step, Restart&& restart) {
  int steps = 0;
  for (auto _ : state) {
    if (steps++ == bench::kEpisodeSteps) {
      state.PauseTiming();
      restart();
      steps = 1;
      state.ResumeTiming();
    }
    step();
  }
}

void EngineStep(benchmark::State& state) {
  Cloth& cloth = CachedCloth(state.range(0));
  verlet2d::PhysicsWorld& world = *cloth.world;
  const auto restart = [&] { cloth.start.Restore(world); };
  restart();
  TimeEpisodes(
      state, [&] { world.Update(); }, restart);
  CountVisits(state, world);
}

void FlatStep(benchmark::State& state) {
  Cloth& cloth = CachedCloth(state.range(0));
  cloth.start.Restore(*cloth.world);
  const auto start = bench::FlatWorld::CopyOf(*cloth.world);
  auto flat = start;
  TimeEpisodes(
      state, [&] { flat.Step(); }, [&] { flat = start; });
  CountVisits(state, *cloth.world);
}

// The engine and the floor side by side for each size, so that a change in the machine's load
// falls on both of a pair rather than on one.
void RegisterPairs() {
  for (std::int32_t n : kSizes) {
    benchmark::RegisterBenchmark("EngineStep", EngineStep)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("FlatStep", FlatStep)->Arg(n)->Unit(benchmark::kMicrosecond);
  }
}

// The first particle whose position differs after steps steps from the same start, or -1.
long FirstDifference(std::int32_t n, int steps) {
  verlet2d::PhysicsWorld& world = *CachedCloth(n).world;
  auto flat = bench::FlatWorld::CopyOf(world);
  for (int s = 0; s < steps; ++s) {
    world.Update();
    flat.Step();
  }
  const auto engine = bench::Positions(world);
  const auto floor = flat.Positions();
  for (std::size_t i = 0; i < engine.size(); ++i) {
    if (!(engine[i] == floor[i]))
      return static_cast<long>(i);
  }
  return engine.size() == floor.size() ? -1 : static_cast<long>(engine.size());
}

bool EngineMatchesFloor() {
  bool same = true;
  for (std::int32_t n : kSizes) {
    const long i = FirstDifference(n, kCheckedSteps);
    if (i >= 0) {
      std::fprintf(stderr, "MISMATCH: %dx%d cloth, particle %ld differs after %d steps\n", n, n, i,
                   kCheckedSteps);
      same = false;
    }
  }
  return same;
}

void AddRatios(bench::RatioReporter& reporter) {
  reporter.AddEngineOverFloor("time per step", "EngineStep", "FlatStep", kSizes);
  reporter.AddRatio("engine, time per visit, N = 316 / N = 32", "EngineStep/316", "EngineStep/32",
                    "per_visit");
  reporter.AddRatio("floor, time per visit, N = 316 / N = 32", "FlatStep/316", "FlatStep/32",
                    "per_visit");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  bench::ResetEngineLists();
  bench::DiscardingTarget target;
  platform::SetDrawTarget(&target);
  if (!EngineMatchesFloor())
    return 1;
  std::printf("engine and floor agree to the bit after %d steps at every size\n", kCheckedSteps);
  RegisterPairs();
  bench::RatioReporter reporter;
  AddRatios(reporter);
  bench::RunWithRatios(reporter);
  return 0;
}
