// The engine's step on cloths of 32 x 32, 100 x 100 and 316 x 316 particles, beside the same
// step over flat arrays. Before timing anything, the program steps both from the same start
// and exits with an error unless every position agrees to the bit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/cloth.h"
#include "bench/flat_world.h"

namespace {

constexpr std::int32_t kSizes[] = {32, 100, 316};
constexpr int kCheckedSteps = 30;

// Seconds per constraint visit.
void CountVisits(benchmark::State& state, std::int64_t visits_per_step) {
  state.counters["per_visit"] = benchmark::Counter(
      static_cast<double>(visits_per_step),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void EngineStep(benchmark::State& state) {
  bench::ResetEngineLists();  // releases the worlds of earlier runs
  const auto world = bench::MakeCloth(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) world->Update();
  CountVisits(state, bench::VisitsPerStep(*world));
}

void FlatStep(benchmark::State& state) {
  bench::ResetEngineLists();
  const auto world = bench::MakeCloth(static_cast<std::int32_t>(state.range(0)));
  auto flat = bench::FlatWorld::CopyOf(*world);
  for (auto _ : state) flat.Step();
  CountVisits(state, bench::VisitsPerStep(*world));
}

BENCHMARK(EngineStep)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlatStep)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMicrosecond);

// The first particle whose position differs after steps steps, or -1.
long FirstDifference(std::int32_t n, int steps) {
  bench::ResetEngineLists();
  const auto world = bench::MakeCloth(n);
  auto flat = bench::FlatWorld::CopyOf(*world);
  for (int s = 0; s < steps; ++s) {
    world->Update();
    flat.Step();
  }
  const auto engine = bench::Positions(*world);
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

// Shows the runs as the console does, and keeps each run's time per step (the median when
// runs are repeated) for the ratios printed at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[name] = true;
      else if (run.run_type != Run::RT_Iteration || medians_.count(name))
        continue;
      step_[name] = run.GetAdjustedRealTime();
      visit_[name] = run.counters.count("per_visit") ? run.counters.at("per_visit").value : 0.0;
    }
  }

  void PrintRatios() const {
    std::printf("\n");
    for (std::int32_t n : kSizes) {
      const auto arg = "/" + std::to_string(n);
      Print("engine / floor, time per step, N = " + std::to_string(n), step_, "EngineStep" + arg,
            "FlatStep" + arg);
    }
    Print("engine, time per visit, N = 316 / N = 32", visit_, "EngineStep/316", "EngineStep/32");
    Print("floor, time per visit, N = 316 / N = 32", visit_, "FlatStep/316", "FlatStep/32");
  }

 private:
  static void Print(const std::string& what, const std::map<std::string, double>& times,
                    const std::string& top, const std::string& bottom) {
    if (times.count(top) && times.count(bottom) && times.at(bottom) > 0.0)
      std::printf("%-44s %6.2f\n", what.c_str(), times.at(top) / times.at(bottom));
  }

  std::map<std::string, bool> medians_;
  std::map<std::string, double> step_;
  std::map<std::string, double> visit_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  bench::DiscardingTarget target;
  platform::SetDrawTarget(&target);
  if (!EngineMatchesFloor())
    return 1;
  std::printf("engine and floor agree to the bit after %d steps at every size\n", kCheckedSteps);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
