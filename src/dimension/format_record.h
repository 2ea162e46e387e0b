// The text form in which a dimension label stores its measurement format: one line of fields
// separated by "~", "B41~" and a unit index for a built-in unit, "A41~" and every field for a
// derived one. Stored numbers always use "." whatever the user's decimal separator.
#pragma once

#include <string>
#include <string_view>

#include "dimension/measure_units.h"

namespace crv {

std::string FormatToText(const DimensionFormat& format);
// False, leaving `format` alone, for an empty text; any other text sets it.
bool ParseFormatText(std::string_view text, DimensionFormat& format);
// A number with "." or the user's separator as its decimal point; one within the double's
// epsilon of zero becomes 1.0, as a ratio part must not be 0.
double ParseDecimal(std::string_view text);

}  // namespace crv
