// The 43 dash patterns of one-pixel pens, in 1/96 inch: runs alternate drawn and gap, starting
// with a drawn run, and repeat along the outline. They are the same styles as the wide lines'
// patterns, measured differently: the two tables do not agree everywhere (19 and 32 to 34
// differ), and drawings rely on each as it is.
#pragma once

#include <cstdint>
#include <span>

namespace crv {

inline constexpr int16_t kCosmeticDashCount = 43;
// The unit of the run lengths: pixels of a 96 dpi device.
inline constexpr int32_t kCosmeticDashUnitsPerInch = 96;

// The runs of style 1..43; empty (solid) for 0, negative values and values above 43.
std::span<const int32_t> CosmeticDashPatterns(int16_t style);

}  // namespace crv
