// Rounding of the engine's double-precision sizes into the integers that callers receive.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace crv::platform::fonts {

// Nearest, halves away from zero; saturated to the range of int32_t, NaN as 0.
inline int32_t RoundToInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::clamp(std::round(value), kLowest, kHighest));
}

inline int16_t SaturateToInt16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace crv::platform::fonts
