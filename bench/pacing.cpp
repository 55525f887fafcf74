/*
 * Reads the system's clocks in nanoseconds and condenses a run's present times into a mean, a
 * percentile and a CPU share.
 */
#include "bench/pacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>

namespace bench {
namespace {

std::int64_t Read(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

std::int64_t SteadyNow() {
  return Read(CLOCK_MONOTONIC);
}

std::int64_t ProcessCpuNow() {
  return Read(CLOCK_PROCESS_CPUTIME_ID);
}

Pacing Summarise(const std::vector<std::int64_t>& presents, std::int64_t cpu_ns) {
  std::vector<std::int64_t> intervals(presents.size());
  std::adjacent_difference(presents.begin(), presents.end(), intervals.begin());
  // adjacent_difference copies the first moment unchanged into the first place. That is no
  // interval, so it goes before the sort.
  intervals.erase(intervals.begin());
  const double span = static_cast<double>(presents.back() - presents.front());
  std::sort(intervals.begin(), intervals.end());
  // The smallest interval that at least 95 % of the intervals do not exceed.
  const auto rank =
      static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(intervals.size())));
  // The rank counts from 1: of 600 intervals it picks the 570th, at index 569. The mean needs only
  // the span, as the intervals add up to it. Several busy threads can take the CPU share above
  // 100.
  return {span / static_cast<double>(intervals.size()) / 1e6,
          static_cast<double>(intervals[rank - 1]) / 1e6,
          100.0 * static_cast<double>(cpu_ns) / span};
}

std::string Describe(const Pacing& pacing) {
  char text[128];
  std::snprintf(text, sizeof text, "mean interval %.3f ms, 95th percentile %.3f ms, CPU %.2f %%",
                pacing.mean_interval_ms, pacing.p95_interval_ms, pacing.cpu_percent);
  return text;
}

}  // namespace bench
