// Conversion of a float to a 32-bit integer by truncation toward zero; values whose integer
// part lies beyond the 32-bit range saturate at its nearer end, and NaN gives 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/math.h"

namespace {

TEST(TruncateToInt32Test, TruncatesTowardZeroAndSaturatesOutsideTheRange) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.9, 0},
      {-0.9, 0},
      {7.2, 7},
      {-5.55, -5},
      {2147483647.0, kMax},
      {2147483647.99, kMax},
      {2147483648.0, kMax},  // beyond the range
      {3e9, kMax},
      {-2147483648.0, kMin},
      {-2147483648.99, kMin},  // truncates to -2^31, which fits
      {-2147483649.0, kMin},   // beyond the range
      {1e300, kMax},
      {-1e300, kMin},
      {kInf, kMax},
      {-kInf, kMin},
      {std::nan(""), 0},
      {-std::nan(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::TruncateToInt32(c.value), c.expected) << "value " << c.value;
  }
}

}  // namespace
