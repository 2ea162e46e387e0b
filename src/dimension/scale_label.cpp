/*
 * Prints a world length as a scale label by looking up a text pattern and a print rule under the
 * label type. The length is first expressed in inches or centimetres and multiplied; the type then
 * decides whether that number is printed as it is, split into units and parts, or passed over for
 * a ratio of the world length itself. The unit named in a pattern is text only, so the multiplier
 * has to bring the value into that unit.
 */
#include "dimension/scale_label.h"

#include <array>
#include <cmath>
#include <string_view>

#include "base/arithmetic.h"
#include "base/format_text.h"
#include "dimension/measure_units.h"

namespace crv {
namespace {

// How a label type prints the converted value.
enum class ScalePrint : uint8_t {
  Value,          // the value
  WholeAndParts,  // its whole units and `parts` times the fraction
  WorldRatio,     // the world value times the multiplier over the divisor, as an integer
};

struct ScaleLabelType {
  std::string_view format;
  ScalePrint print;
  // Read only for WholeAndParts: how many of the small units make one large unit.
  int16_t parts = 0;
};

// The label texts of types 1 to 28, in order.
constexpr std::array<ScaleLabelType, kScaleLabelTypes> kScaleLabels{{
    {"%.2d'", ScalePrint::Value},
    {"%li' %.2d\"", ScalePrint::WholeAndParts, 12},
    {"%.2d\"", ScalePrint::Value},
    {"%.2d cm", ScalePrint::Value},
    {"%.2d ft", ScalePrint::Value},
    {"%li ft %.2d in", ScalePrint::WholeAndParts, 12},
    {"%.2d in", ScalePrint::Value},
    {"%.2d km", ScalePrint::Value},
    {"%.2d m", ScalePrint::Value},
    {"%.2d mi", ScalePrint::Value},
    {"%.2d mm", ScalePrint::Value},
    {"%.2d yd", ScalePrint::Value},
    {"%li yd %.2d ft", ScalePrint::WholeAndParts, 3},
    {"%.2d", ScalePrint::Value},
    {"%.2d days", ScalePrint::Value},
    {"%.2d hr", ScalePrint::Value},
    {"%li hr %.2d min", ScalePrint::WholeAndParts, 60},
    {"%.2d min", ScalePrint::Value},
    {"%li min %.2d sec", ScalePrint::WholeAndParts, 60},
    {"%.2d mo", ScalePrint::Value},
    {"%.2d sec", ScalePrint::Value},
    {"%.2d wk", ScalePrint::Value},
    {"%li wk %.2d days", ScalePrint::WholeAndParts, 7},
    {"%.2d yr", ScalePrint::Value},
    {"%li yr %.2d mo", ScalePrint::WholeAndParts, 12},
    {"%.2d picas", ScalePrint::Value},
    {"%.2d points", ScalePrint::Value},
    {"%li", ScalePrint::WorldRatio},
}};

}  // namespace

bool FormatScaleLabel(std::string& out, int32_t value, int16_t multiplier, int16_t type, int16_t,
                      int16_t, double divisor, int16_t metric) {
  // Cleared before the checks, so both failures, a type out of range and a zero divisor, leave it
  // empty.
  out.clear();
  if (type < 1 || type > kScaleLabelTypes) return false;
  const ScaleLabelType& label = kScaleLabels[type - 1];
  DimensionFormat format;
  InitFormatFromUnit(metric ? kUnitCentimeters : kUnitInches, format);
  // Rounding to three decimals comes before the multiplier, so a multiplier of 100 yields steps of
  // 0.1.
  const double units = ToUnits(value, format) * multiplier;
  std::array<char, kMeasurementTextLimit + 1> buffer{};
  uint16_t length = 0;
  switch (label.print) {
    case ScalePrint::Value: length = FormatText(buffer, label.format, units); break;
    case ScalePrint::WholeAndParts: {
      // For type 6, 63500 in inches with multiplier 1 is 2.5: whole is 2, the remaining 0.5 * 12
      // is 6, and the text is "2 ft 6.00 in".
      const double whole = std::trunc(units);
      length =
          FormatText(buffer, label.format, Saturate<int32_t>(whole), (units - whole) * label.parts);
      break;
    }
    case ScalePrint::WorldRatio:
      // A divisor of 0 has no ratio to print.
      if (divisor == 0) return false;
      // Works in double, so a 32-bit value times the multiplier cannot overflow before the result
      // is limited. 25400 with multiplier 3 and divisor 2 prints 38100.
      length =
          FormatText(buffer, label.format, Saturate<int32_t>(double(value) * multiplier / divisor));
      break;
  }
  out.assign(buffer.data(), length);
  return true;
}

}  // namespace crv
