// The platform's mathematics beyond <cmath>.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Truncation toward zero to a 32-bit integer. A value that is not a number or has no 32-bit
// integer part gives the integer indefinite, -2147483648, as the processor's own conversion
// does, instead of undefined behaviour.
inline std::int32_t TruncateToInt32(double value) {
  constexpr double kLimit = 2147483648.0;  // 2^31
  if (!(value > -kLimit - 1.0 && value < kLimit))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace platform
