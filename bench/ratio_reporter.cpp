/*
 * Prints results to the console as usual while keeping each benchmark's figures by name, then
 * prints quotients of them. Ratios refer to benchmarks by name and are looked up only in
 * PrintRatios, so they can be added before anything has run. RunWithRatios prints them once all
 * benchmarks are done.
 */
#include "bench/ratio_reporter.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace bench {

void RatioReporter::AddRatio(std::string what, std::string top, std::string bottom,
                             std::string counter) {
  ratios_.push_back({std::move(what), std::move(top), std::move(bottom), std::move(counter)});
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const std::string name = run.run_name.str();
    // With repetitions, the median replaces what the single runs stored and bars later ones under
    // that name. Other aggregates are skipped, and without a median the last run reported stands.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
      has_median_[name] = true;
    else if (run.run_type != Run::RT_Iteration || has_median_.count(name))
      continue;
    Figures& figures = figures_[name];
    // This time is in the run's own unit, so the two benchmarks of a time ratio must be registered
    // with the same one.
    figures.time = run.GetAdjustedRealTime();
    for (const auto& [counter, value] : run.counters) figures.counters[counter] = value.value;
  }
}

void RatioReporter::AddPerSize(const std::string& what, const std::string& top,
                               const std::string& bottom, std::span<const std::int32_t> sizes) {
  for (std::int32_t n : sizes) {
    // Appended to named strings: g++ 12 at -O3 misreads a literal + temporary as overlapping.
    const std::string size = std::to_string(n);
    // Matches the name the library gives a benchmark with one argument, such as EngineBuild/32.
    const std::string arg = "/" + size;
    AddRatio(what + ", N = " + size, top + arg, bottom + arg);
  }
}

std::optional<double> RatioReporter::Value(const std::string& name,
                                           const std::string& counter) const {
  const auto run = figures_.find(name);
  if (run == figures_.end())
    return std::nullopt;
  // An empty counter name asks for the run's time.
  if (counter.empty())
    return run->second.time;
  const auto found = run->second.counters.find(counter);
  if (found == run->second.counters.end())
    return std::nullopt;
  return found->second;
}

void RatioReporter::PrintRatios() const {
  std::printf("\n");
  for (const Ratio& ratio : ratios_) {
    const auto top = Value(ratio.top, ratio.counter);
    const auto bottom = Value(ratio.bottom, ratio.counter);
    // A ratio is left out if either figure is missing, as when a filter kept its benchmark from
    // running, or if the divisor is not positive.
    if (top && bottom && *bottom > 0.0)
      std::printf("%-44s %6.2f\n", ratio.what.c_str(), *top / *bottom);
  }
}

void RunWithRatios(RatioReporter& reporter) {
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
}

}  // namespace bench
