// The scale-label formatter that the library offers its hosts (SVC_FORMAT_MEASUREMENT): a world
// length as a ruler or scale bar labels it, in one of 28 styles.
#pragma once

#include <cstdint>
#include <string>

namespace crv {

inline constexpr int16_t kScaleLabelTypes = 28;

// `value` in centimetres (`metric`) or inches, times `multiplier`, printed as label `type`
// says; false, with `out` empty, for a type outside 1..28.
bool FormatScaleLabel(std::string& out, int32_t value, int16_t multiplier, int16_t type, int16_t,
                      int16_t, double divisor, int16_t metric);

}  // namespace crv
