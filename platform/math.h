// The platform's mathematics beyond <cmath>.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Truncation toward zero to a 32-bit integer, saturating: a value whose integer part lies
// beyond the range gives the nearer end of the range, so the result never has the opposite
// sign of the value; NaN, which has no integer part, gives 0.
inline std::int32_t TruncateToInt32(double value) {
  constexpr double kLimit = 2147483648.0;  // 2^31
  if (std::isnan(value))
    return 0;
  if (value >= kLimit)
    return std::numeric_limits<std::int32_t>::max();
  if (value <= -kLimit)  // down to -2^31 - 1 exclusive this is also the truncation
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace platform
