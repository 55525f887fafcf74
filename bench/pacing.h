// Figures of a paced frame loop, from the moments of its presents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Nanoseconds on the steady clock, and of CPU time used by the whole process.
std::int64_t SteadyNow();
std::int64_t ProcessCpuNow();

struct Pacing {
  double mean_interval_ms;
  double p95_interval_ms;
  double cpu_percent;  // of one core, over the span from the first present to the last
};

// presents: at least two moments, in order; cpu_ns: CPU time used between the first and last.
Pacing Summarise(const std::vector<std::int64_t>& presents, std::int64_t cpu_ns);

std::string Describe(const Pacing& pacing);

}  // namespace bench
