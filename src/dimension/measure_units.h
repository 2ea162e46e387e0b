// Units of measure for dimension labels: the format record that says how a world length is
// expressed, the table of the 35 built-in units, and the conversions and number texts built on
// them. World lengths are 1/25400 inch.
#pragma once

#include <cstdint>
#include <string>

namespace crv {

// Bits of `DimensionFormat::flags`.
enum DimensionFormatFlag : uint8_t {
  kFormatBaseUnitMask = 0x0F,
  kFormatCompound = 0x10,
  kFormatLength = 0x20,
  kFormatDerived = 0x40,
  kFormatLengthAndDerived = 0x80,
};

inline constexpr int16_t kUnitCount = 35;
inline constexpr int16_t kUnitInches = 0;
inline constexpr int16_t kUnitCentimeters = 1;
inline constexpr int16_t kUnitDegrees = 11;
// The longest text a measurement or number becomes.
inline constexpr size_t kMeasurementTextLimit = 120;

struct DimensionFormat {
  std::string name;
  // Ratio = numerator / denominator: units per world unit.
  double numerator = 0.0;
  double denominator = 0.0;
  std::string abbreviation;
  // Sub-units per unit of a compound unit (12 inches to the foot), else 0.
  int16_t subUnitCount = 0;
  std::string subUnitAbbreviation;
  // Decimals shown; 0 shows integers.
  uint8_t precision = 2;
  uint8_t flags = 0;

  uint8_t baseUnit() const { return flags & kFormatBaseUnitMask; }
  bool compound() const { return flags & kFormatCompound; }
  bool derived() const { return flags & kFormatDerived; }
  friend bool operator==(const DimensionFormat&, const DimensionFormat&) = default;
};

// Empty strings, ratio 0 / 0, precision 2, no flags.
void InitDimensionFormat(DimensionFormat& format);
// The built-in format of `unit`; an index beyond the table gives unit 0 (inches).
void InitFormatFromUnit(int16_t unit, DimensionFormat& format);
// Units per world unit; a derived unit's ratio is multiplied by its base unit's.
double GetUnitRatio(const DimensionFormat& format);
// The length in the format's units, rounded half away from zero to three decimals.
double ToUnits(int32_t length, const DimensionFormat& format);
// The value in world units, rounded half away from zero and kept within 32 bits.
int32_t ToWorld(double value, const DimensionFormat& format);
// The value with the format's precision.
std::string FormatNumber(double value, const DimensionFormat& format);
// The length as a label shows it: "12.50 in", "5 ft 6.25 in" (sub-unit decimals with
// `subUnitDecimals`, else "5 ft 6 in").
std::string FormatMeasurement(int32_t length, bool subUnitDecimals, const DimensionFormat& format);
// "in", or "ft,in" for a compound unit.
std::string GetUnitLabel(const DimensionFormat& format);
int16_t GetSubdivisions(const DimensionFormat& format);
// The smallest length, in world units, that the format tells apart, less 1.
int32_t GetDisplayTolerance(const DimensionFormat& format);

}  // namespace crv
