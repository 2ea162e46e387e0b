// The description of a gradient: its kind, angle, band width, centre and colours with their
// optional intermediate stops, its stream form, and the band colours that every gradient engine
// paints with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/byte_stream.h"
#include "color/color_record.h"

namespace crv {

enum GradientType : uint16_t {
  GRAD_LINEAR = 0,  // parallel strips across the shape, perpendicular to `angle`
  GRAD_RADIAL = 1,  // concentric circles around a centre
  GRAD_TYPE2 = 2,   // concentric squares around a centre, turned by `angle`
};

// The stored stop count is one byte.
inline constexpr size_t kMaxGradientStops = 255;

struct GradientStop {
  ColorRecord color;
  // Percent from `color1` at 0 to `color2` at 100; stored values may lie outside.
  int16_t position = 0;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct GradientSpec {
  uint16_t type = GRAD_LINEAR;
  // Carried, compared and stored; painting never reads it.
  uint16_t userWord = 0;
  // Tenths of a degree: the axis of a linear gradient, the turn of the squares.
  int16_t angle = 0;
  // Device units; 0 lets the painter choose.
  uint8_t bandWidth = 0;
  // Percent of the shape's frame: the centre of radial and square gradients; for linear ones
  // `centerY` is the position of the colour-1 band along the axis.
  uint8_t centerX = 0;
  uint8_t centerY = 0;
  ColorRecord color1;  // the centre, or the peak of a linear gradient
  ColorRecord color2;  // the outside, or the ends of a linear gradient
  // At most `kMaxGradientStops`.
  std::vector<GradientStop> stops;

  uint8_t stopCount() const { return uint8_t(stops.size()); }
};

GradientSpec& InitGradientSpec(const ColorRecord& color1, const ColorRecord& color2, uint16_t type,
                               uint16_t userWord, uint8_t centerX, uint8_t centerY, int16_t angle,
                               uint8_t bandWidth, GradientSpec& spec);
// Replaces the destination's description, stops included.
[[nodiscard]] bool CopyGradientSpec(const GradientSpec& source, GradientSpec& destination);
// False, the description left without stops, when there are more than a record can hold.
[[nodiscard]] bool SetGradientStops(std::span<const GradientStop> stops, GradientSpec& spec);
bool CompareGradientSpecs(const GradientSpec& a, const GradientSpec& b);
void FreeGradientStops(GradientSpec& spec);

uint32_t GetGradientSpecStreamSize(const GradientSpec& spec);
// False at the first field that cannot be read; the stops read until then stay.
[[nodiscard]] bool ReadGradientSpec(ByteStream& stream, GradientSpec& spec);
[[nodiscard]] bool WriteGradientSpec(ByteStream& stream, const GradientSpec& spec);
// A bare stop of the drawing model's attribute items: the colour, then the position.
[[nodiscard]] bool ReadGradientStop(ByteStream& stream, GradientStop& stop);
[[nodiscard]] bool WriteGradientStop(ByteStream& stream, const GradientStop& stop);

// `count` colours from colour 1 (entry 0) to colour 2; empty when count is 0. Stops take part
// from three bands on.
std::vector<ColorRecord> GetGradientBandColors(const GradientSpec& spec, size_t count);
std::vector<ColorRecord> TwoColorBandColors(size_t count, const ColorRecord& color1,
                                            const ColorRecord& color2);
// `count` is at least 3.
std::vector<ColorRecord> MultiStopBandColors(size_t count, const GradientSpec& spec);
// Colour 1 at 0, the stops by position (equal positions in stored order), colour 2 at 100.
std::vector<GradientStop> SortGradientStops(const GradientSpec& spec);

}  // namespace crv
