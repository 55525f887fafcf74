// The console's report of the runs, followed by ratios between them: each run's time (the
// median when runs are repeated), or one of its counters, over another's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bench {

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  // Asks for a line "what  top / bottom" at the end, top and bottom being run names such as
  // "EngineStep/32". An empty counter compares the runs' real times.
  void AddRatio(std::string what, std::string top, std::string bottom, std::string counter = "");
  // For each size, "what, N = size": the times of top/size over bottom/size.
  void AddPerSize(const std::string& what, const std::string& top, const std::string& bottom,
                  std::span<const std::int32_t> sizes);
  // AddPerSize's lines "engine / floor, what, N = size".
  void AddEngineOverFloor(const std::string& what, const std::string& engine,
                          const std::string& floor, std::span<const std::int32_t> sizes) {
    AddPerSize("engine / floor, " + what, engine, floor, sizes);
  }

  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints every ratio whose two runs took place.
  void PrintRatios() const;

 private:
  struct Ratio {
    std::string what, top, bottom, counter;
  };
  struct Figures {
    double time = 0.0;
    std::map<std::string, double> counters;
  };

  // The run's time, or its counter; none for a run or counter not seen.
  std::optional<double> Value(const std::string& name, const std::string& counter) const;

  std::vector<Ratio> ratios_;
  std::map<std::string, bool> has_median_;
  std::map<std::string, Figures> figures_;
};

// Runs the benchmarks that the command line selects, reporting them through reporter.
void RunWithRatios(RatioReporter& reporter);

}  // namespace bench
