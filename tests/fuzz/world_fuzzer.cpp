// libFuzzer target: the input bytes choose a sequence of the engine's operations and their
// arguments (raw float bits among them, so NaN, infinities and denormals come up). The
// worlds' invariants are checked after every operation; a broken one aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "tests/reliability/world_driver.h"

namespace {

class FuzzedChoices final : public reliability::Choices {
 public:
  explicit FuzzedChoices(FuzzedDataProvider& data) : data_(data) {}

  std::uint32_t Below(std::uint32_t n) override {
    return data_.ConsumeIntegralInRange<std::uint32_t>(0, n - 1);
  }
  // A quarter of the selector's values pick an edge of the domain, the rest take raw bits.
  float Float() override {
    const auto selector = data_.ConsumeIntegral<std::uint8_t>();
    if (selector < 64)
      return reliability::kEdgeFloats[selector % std::size(reliability::kEdgeFloats)];
    return std::bit_cast<float>(data_.ConsumeIntegral<std::uint32_t>());
  }
  std::uint8_t Byte() override { return data_.ConsumeIntegral<std::uint8_t>(); }

 private:
  FuzzedDataProvider& data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  FuzzedChoices choices(data);
  reliability::WorldDriver driver;
  while (data.remaining_bytes() > 0) {
    const auto op = static_cast<reliability::Op>(
        data.ConsumeIntegralInRange<int>(0, static_cast<int>(reliability::Op::kCount) - 1));
    const std::string done = driver.Apply(op, choices);
    if (const std::string fault = driver.Check(); !fault.empty()) {
      std::fprintf(stderr, "broken invariant after \"%s\": %s\n", done.c_str(), fault.c_str());
      std::abort();
    }
  }
  return 0;
}
