// libFuzzer target: the input bytes choose a sequence of the engine's operations and their
// arguments (raw float bits among them, so NaN, infinities and denormals come up). After every
// operation the driver checks what it can have broken, and at the end everything; a broken
// invariant aborts. The work per input is bounded: the worlds hold at most a few hundred
// members, and the steps draw within a budget.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "tests/reliability/world_driver.h"

namespace {

class FuzzedChoices final : public reliability::Choices {
 public:
  explicit FuzzedChoices(FuzzedDataProvider& data) : data_(data) {}

  std::uint32_t Below(std::uint32_t n) override {
    return data_.ConsumeIntegralInRange<std::uint32_t>(0, n - 1);
  }
  // A quarter of the selector's values pick an edge of the domain, a quarter a small whole
  // number (so that whole inputs of moderate values come up), the rest take raw bits.
  float Float() override {
    const auto selector = data_.ConsumeIntegral<std::uint8_t>();
    if (selector < 64)
      return reliability::kEdgeFloats[selector % std::size(reliability::kEdgeFloats)];
    if (selector < 128)
      return static_cast<float>(selector - 96);
    return std::bit_cast<float>(data_.ConsumeIntegral<std::uint32_t>());
  }
  std::uint8_t Byte() override { return data_.ConsumeIntegral<std::uint8_t>(); }

 private:
  FuzzedDataProvider& data_;
};

// Lines and discs that the steps of one input may draw.
constexpr std::size_t kDrawBudget = 1000;
// Operations reported before a broken invariant.
constexpr std::size_t kTrace = 16;

struct Outcome {
  std::string fault;
  std::deque<std::string> recent;  // when describing
};

Outcome Run(const std::uint8_t* bytes, std::size_t size, bool describe) {
  FuzzedDataProvider data(bytes, size);
  FuzzedChoices choices(data);
  reliability::WorldDriver driver(describe, kDrawBudget);
  Outcome outcome;
  while (data.remaining_bytes() > 0 && outcome.fault.empty()) {
    const auto op = static_cast<reliability::Op>(
        data.ConsumeIntegralInRange<int>(0, static_cast<int>(reliability::Op::kCount) - 1));
    std::string done = driver.Apply(op, choices);
    if (describe) {
      outcome.recent.push_back(std::move(done));
      if (outcome.recent.size() > kTrace)
        outcome.recent.pop_front();
    }
    outcome.fault = driver.CheckChanged();
  }
  if (outcome.fault.empty())
    outcome.fault = driver.Check();
  return outcome;
}

}  // namespace

// Runs without describing, which is faster; an input that breaks an invariant runs again,
// describing its operations for the report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (Run(bytes, size, false).fault.empty())
    return 0;
  const Outcome outcome = Run(bytes, size, true);
  std::fprintf(stderr, "broken invariant: %s\nlast operations:\n", outcome.fault.c_str());
  for (const std::string& done : outcome.recent) std::fprintf(stderr, "  %s\n", done.c_str());
  std::abort();
}
