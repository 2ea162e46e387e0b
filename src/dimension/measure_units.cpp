/*
 * Turns world lengths into label text and back through a DimensionFormat, which carries a unit's
 * ratio, texts, precision and flags. A format is filled from a row of a constant table, and the
 * conversions then work from the format, so a caller may alter it in between. Derived units go
 * back to the table: their ratio is a multiple of a base unit's, which is looked up again on each
 * conversion. Text is made in two steps, first the length in units to three decimals, then the
 * number at the format's own precision. Nothing is kept between calls.
 */
#include "dimension/measure_units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "base/arithmetic.h"
#include "base/format_text.h"

namespace crv {
namespace {

// One row of the built-in table. The texts are "name~abbreviation~sub-unit abbreviation", as the
// library's unit strings hold them.
struct MeasureUnit {
  std::string_view texts;
  // For a derived row the quotient counts base units, not world units: a kilometer is reached
  // through 1/1000 of the meters in row 10.
  double numerator;
  double denominator;
  int16_t subUnits;
  // In rows that are not derived this is the row's own index; in derived ones it is the row whose
  // ratio is multiplied in. Only four bits of it survive in the flags, so it must stay below 16.
  uint8_t base;
  bool compound;
  bool length;
  bool derived;
  uint8_t precision;
};

// A row's position is its unit number. The `base` column and the kUnit constants refer to rows by
// position, so inserting or reordering rows shifts what they mean.
constexpr std::array<MeasureUnit, kUnitCount> kMeasureUnits{{
    {"inches~in~", 1, 25400, 0, 0, false, true, false, 2},
    {"centimeters~cm~", 2.54, 25400, 0, 1, false, true, false, 2},
    {"millimeters~mm~", 25.4, 25400, 0, 2, false, true, false, 1},
    {"points~p~", 72, 25400, 0, 3, false, true, false, 2},
    {"picas~P~", 6, 25400, 0, 4, false, true, false, 2},
    {"picas, points~P~p", 6, 25400, 12, 5, true, true, false, 0},
    {"cicero~c~", 1, 4511.04, 0, 6, false, true, false, 2},
    {"didot~d~", 1, 375.92, 0, 7, false, true, false, 2},
    {"feet~ft~", 1, 304800, 0, 8, false, true, false, 3},
    {"yards~yd~", 1, 914400, 0, 9, false, true, false, 3},
    {"meters~m~", 0.0254, 25400, 0, 10, false, true, false, 3},
    {"degrees~deg~", 1, 10, 0, 11, false, false, false, 1},
    {"radians~rad~", 6.283185307179586, 3600, 0, 12, false, false, false, 2},
    {"feet, inches~ft~in", 1, 1, 12, 8, true, true, true, 2},
    {"yards, feet~yd~ft", 1, 1, 3, 9, true, true, true, 2},
    {"miles~mi~", 1, 1760, 0, 9, false, true, true, 3},
    {"miles (scaled)~mi~", 1, 1, 0, 0, false, true, true, 2},
    {"kilometers~km~", 1, 1000, 0, 10, false, true, true, 2},
    {"kilometers (scaled)~km~", 1, 1, 0, 1, false, true, true, 2},
    {"seconds~sec~", 1, 1, 0, 2, false, true, true, 2},
    {"minutes~min~", 6, 1, 0, 1, false, true, true, 2},
    {"minutes, seconds~min~sec", 6, 1, 60, 1, true, true, true, 2},
    {"hours~hr~", 3.6, 1, 0, 10, false, true, true, 2},
    {"hours, minutes~hr~min", 3.6, 1, 60, 10, true, true, true, 2},
    {"days~dy~", 86.4, 1, 0, 10, false, true, true, 2},
    {"days, hours~dy~hr", 86.4, 1, 24, 10, true, true, true, 2},
    {"weeks~wk~", 604.8, 1, 0, 10, false, true, true, 2},
    {"weeks, days~wk~dy", 604.8, 1, 7, 10, true, true, true, 2},
    {"month~mo~", 1, 1, 0, 1, false, true, true, 2},
    {"year~yr~", 12, 1, 0, 1, false, true, true, 2},
    {"year, month~yr~mo", 12, 1, 12, 1, true, true, true, 2},
    {"decade~dec~", 120, 1, 0, 1, false, true, true, 2},
    {"decade, year~dec~yr", 120, 1, 10, 1, true, true, true, 2},
    {"century~cent~", 1200, 1, 0, 1, false, true, true, 2},
    {"century, decade~cent~dec", 1200, 1, 10, 1, true, true, true, 2},
}};

// A derived unit names a built-in base unit, none of which is derived in turn; the bound only
// guards against a table that one day says otherwise.
constexpr int kMaxRatioDepth = 4;

uint8_t FlagsOf(const MeasureUnit& unit) {
  uint8_t flags = unit.base & kFormatBaseUnitMask;
  if (unit.compound) flags |= kFormatCompound;
  if (unit.length) flags |= kFormatLength;
  if (unit.derived) flags |= kFormatDerived;
  if (unit.length && unit.derived) flags |= kFormatLengthAndDerived;
  return flags;
}

// The next "~"-separated field of `texts`, taken off it.
std::string NextField(std::string_view& texts) {
  // A last field without a tilde is taken whole, since find gives npos, and leaves an empty view;
  // a further call then yields an empty string.
  const size_t tilde = texts.find('~');
  std::string field(texts.substr(0, tilde));
  texts = tilde == std::string_view::npos ? std::string_view{} : texts.substr(tilde + 1);
  return field;
}

double RatioAtDepth(const DimensionFormat& format, int depth) {
  const double ratio = format.numerator / format.denominator;
  if (!format.derived() || depth >= kMaxRatioDepth) return ratio;
  // Miles show the chain: 1/1760 times the 1/914400 of yards gives 1/1609344000 per world unit. At
  // the depth limit a row's own quotient is returned without its base.
  DimensionFormat base;
  InitFormatFromUnit(format.baseUnit(), base);
  return ratio * RatioAtDepth(base, depth + 1);
}

// Rounded half away from zero to `scale` steps per unit, in 64 bits.
double RoundToSteps(double value, double scale) {
  const double scaled = value * scale;
  // The half is added away from zero before the fraction is dropped: 0.0625 at 1000 steps is 62.5,
  // becomes 63 and returns 0.063.
  return static_cast<double>(Saturate<int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5)) / scale;
}

std::string Formatted(std::string_view format, const auto&... args) {
  // One place longer than the text limit; the returned length, not a terminator, decides what is
  // copied.
  std::array<char, kMeasurementTextLimit + 1> buffer{};
  const uint16_t length = FormatText(buffer, format, args...);
  return std::string(buffer.data(), length);
}

bool IsPlainDegrees(const DimensionFormat& format) {
  return format.baseUnit() == kUnitDegrees && !format.derived();
}

}  // namespace

void InitDimensionFormat(DimensionFormat& format) { format = DimensionFormat{}; }

void InitFormatFromUnit(int16_t unit, DimensionFormat& format) {
  // The resource number wraps at 256; the table ends at 34, and what lies beyond it is inches.
  const auto index = static_cast<uint8_t>(unit);
  const MeasureUnit& row = kMeasureUnits[index < kUnitCount ? index : kUnitInches];
  // A local view is consumed, so the table row stays as it is. The three calls below must keep
  // their order, because each takes the next field off the front.
  std::string_view texts = row.texts;
  format.name = NextField(texts);
  format.abbreviation = NextField(texts);
  format.subUnitAbbreviation = NextField(texts);
  format.numerator = row.numerator;
  format.denominator = row.denominator;
  format.subUnitCount = row.subUnits;
  format.precision = row.precision;
  format.flags = FlagsOf(row);
}

double GetUnitRatio(const DimensionFormat& format) { return RatioAtDepth(format, 0); }

double ToUnits(int32_t length, const DimensionFormat& format) {
  return RoundToSteps(GetUnitRatio(format) * length, 1000);
}

int32_t ToWorld(double value, const DimensionFormat& format) {
  constexpr double kLimit = 2147483647.0;
  // fmin and fmax pass over a NaN in favour of the other operand, so a NaN value becomes
  // 2147483647 here instead of reaching the integer conversion.
  const double limited = std::fmax(-kLimit, std::fmin(kLimit, value));
  // World lengths keep to the symmetric range, as transformed points do.
  return std::max(-2147483647, SaturateRound<int32_t>(limited / GetUnitRatio(format)));
}

std::string FormatNumber(double value, const DimensionFormat& format) {
  const int p = format.precision;
  if (p == 0) return Formatted("%li", SaturateRound<int32_t>(value));
  // Builds the conversion at run time: a precision of 2 turns "%%.%id" into "%.2d", which is then
  // given the rounded double.
  const std::string conversion = Formatted("%%.%id", p);
  return Formatted(conversion, RoundToSteps(value, std::pow(10.0, p)));
}

// Traced for feet and inches: 1682750 world units are 5.5208 ft, which ToUnits rounds to 5.521.
// The whole part is 5 and the rest is 0.521 * 12 = 6.252, printed as 6.25 with sub-unit decimals
// and as 6 without. A precision of 0, as for picas and points, prints whole sub-units either way.
std::string FormatMeasurement(int32_t length, bool subUnitDecimals, const DimensionFormat& format) {
  const double value = ToUnits(length, format);
  if (format.compound()) {
    const double whole = std::trunc(value);
    const double rest = (value - whole) * format.subUnitCount;
    const int32_t wholeUnits = Saturate<int32_t>(whole);
    if (subUnitDecimals)
      return Formatted("%li %s %s %s", wholeUnits, format.abbreviation, FormatNumber(rest, format),
                       format.subUnitAbbreviation);
    return Formatted("%li %s %li %s", wholeUnits, format.abbreviation, SaturateRound<int32_t>(rest),
                     format.subUnitAbbreviation);
  }
  // Plain degrees print with a unit text that stays empty.
  if (IsPlainDegrees(format)) return Formatted("%s%s", FormatNumber(value, format), "");
  return Formatted("%s %s", FormatNumber(value, format), format.abbreviation);
}

std::string GetUnitLabel(const DimensionFormat& format) {
  if (!format.compound()) return format.abbreviation;
  return format.abbreviation + "," + format.subUnitAbbreviation;
}

int16_t GetSubdivisions(const DimensionFormat& format) {
  if (format.compound()) return format.subUnitCount;
  // Chosen by base unit, so a derived simple unit divides like its base: miles, based on yards,
  // give 18.
  switch (format.baseUnit()) {
    case 0: return 16;
    case 8: return 12;
    case 9: return 18;
    default: return 10;
  }
}

int32_t GetDisplayTolerance(const DimensionFormat& format) {
  // One sub-unit less 1: for feet and inches, 1/12 ft is 25400 world units, giving 25399.
  if (format.compound()) return SaturateSub(ToWorld(1.0 / format.subUnitCount, format), 1);
  if (IsPlainDegrees(format)) return 0;
  // A hundredth of the unit, whatever the precision: centimeters give 100 - 1 = 99.
  return SaturateSub(ToWorld(0.01, format), 1);
}

}  // namespace crv
