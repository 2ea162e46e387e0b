/*
 * Fills, copies, compares and streams gradient descriptions, and turns them into one colour per
 * band for painting. `GetGradientBandColors` chooses between a plain two-colour blend and a walk
 * through the sorted stops; both mix in RGB through the same integer interpolation. Stops are kept
 * and written in the order given, and are sorted only in a temporary list while band colours are
 * made. Reader, writer and size function share one field layout and have to change together.
 */
#include "render/attributes/gradient/description.h"

#include <algorithm>

namespace crv {

namespace {

// The RGB record of an interpolated band: model 0, aux bytes 0.
ColorRecord BandRecord(int red, int green, int blue) {
  // The casts lose nothing while 0 <= step <= span, since the interpolated value then stays
  // between its two ends.
  return RgbRecord(uint8_t(red), uint8_t(green), uint8_t(blue));
}

// from + (step × (to − from) + span / 2) / span, the division truncating toward zero, as the
// stored drawings were painted.
int Interpolate(int from, int to, int64_t step, int64_t span) {
  // `span` must not be 0. Rising values round to the nearest, but falling ones can stop one short:
  // 0 to 255 at step 50 of 50 gives 255, while 255 to 0 gives 255 + (-12750 + 25) / 50 = 255 - 254
  // = 1.
  return from + int((step * (to - from) + span / 2) / span);
}

ColorRecord Blend(const RgbColor& a, const RgbColor& b, int64_t step, int64_t span) {
  return BandRecord(Interpolate(a.red, b.red, step, span),
                    Interpolate(a.green, b.green, step, span),
                    Interpolate(a.blue, b.blue, step, span));
}

}  // namespace

// Replaces the whole description: fields not named here, the stops among them, go back to their
// defaults.
GradientSpec& InitGradientSpec(const ColorRecord& color1, const ColorRecord& color2, uint16_t type,
                               uint16_t userWord, uint8_t centerX, uint8_t centerY, int16_t angle,
                               uint8_t bandWidth, GradientSpec& spec) {
  spec = GradientSpec{.type = type,
                      .userWord = userWord,
                      .angle = angle,
                      .bandWidth = bandWidth,
                      .centerX = centerX,
                      .centerY = centerY,
                      .color1 = color1,
                      .color2 = color2};
  return spec;
}

bool CopyGradientSpec(const GradientSpec& source, GradientSpec& destination) {
  // Without this test a self-copy would lose its stops, because `SetGradientStops` empties the
  // destination before it reads the source.
  if (&source == &destination) return true;
  destination.type = source.type;
  destination.userWord = source.userWord;
  destination.centerX = source.centerX;
  destination.centerY = source.centerY;
  destination.angle = source.angle;
  destination.bandWidth = source.bandWidth;
  destination.color1 = source.color1;
  destination.color2 = source.color2;
  return SetGradientStops(source.stops, destination);
}

// `stops` must not view the list of `spec` itself, which is emptied first. With too many stops the
// result is false and the list stays empty, not as it was before.
bool SetGradientStops(std::span<const GradientStop> stops, GradientSpec& spec) {
  FreeGradientStops(spec);
  if (stops.size() > kMaxGradientStops) return false;
  spec.stops.assign(stops.begin(), stops.end());
  return true;
}

bool CompareGradientSpecs(const GradientSpec& a, const GradientSpec& b) {
  if (a.type != b.type || a.userWord != b.userWord || a.centerX != b.centerX ||
      a.centerY != b.centerY || a.angle != b.angle || a.bandWidth != b.bandWidth ||
      a.stops.size() != b.stops.size() || !CompareColors(a.color1, b.color1) ||
      !CompareColors(a.color2, b.color2))
    return false;
  // The sizes were compared above, so this cannot run past the end of `b`. Order counts: the same
  // stops stored in another sequence are unequal, even if they would paint alike.
  return std::equal(a.stops.begin(), a.stops.end(), b.stops.begin(),
                    [](const GradientStop& x, const GradientStop& y) {
                      return x.position == y.position && CompareColors(x.color, y.color);
                    });
}

void FreeGradientStops(GradientSpec& spec) { spec.stops = {}; }

uint32_t GetGradientSpecStreamSize(const GradientSpec& spec) {
  // The 10 is three words (type, user word, angle) and four bytes (band width, stop count, centre
  // x and y). Each stop adds its colour and a position word.
  uint32_t size = 10 + GetColorStreamSize(spec.color1) + GetColorStreamSize(spec.color2);
  for (const auto& stop : spec.stops) size += GetColorStreamSize(stop.color) + 2;
  return size;
}

bool ReadGradientStop(ByteStream& stream, GradientStop& stop) {
  return ReadColor(stream, stop.color) && stream.ReadFields(stop.position);
}

bool WriteGradientStop(ByteStream& stream, const GradientStop& stop) {
  return WriteColor(stream, stop.color) && stream.WriteFields(stop.position);
}

// A failure leaves `spec` partly overwritten, with the stops read so far.
bool ReadGradientSpec(ByteStream& stream, GradientSpec& spec) {
  FreeGradientStops(spec);
  uint8_t stopCount = 0;
  if (!stream.ReadFields(spec.type, spec.userWord, spec.angle, spec.bandWidth, stopCount,
                         spec.centerX, spec.centerY) ||
      !ReadColor(stream, spec.color1) || !ReadColor(stream, spec.color2))
    return false;
  // The count is one byte: at most 255 stops, grown as they are read.
  for (uint8_t i = 0; i < stopCount; ++i) {
    GradientStop stop;
    if (!ReadGradientStop(stream, stop)) return false;
    spec.stops.push_back(stop);
  }
  return true;
}

bool WriteGradientSpec(ByteStream& stream, const GradientSpec& spec) {
  if (!stream.WriteFields(spec.type, spec.userWord, spec.angle, spec.bandWidth, spec.stopCount(),
                          spec.centerX, spec.centerY) ||
      !WriteColor(stream, spec.color1) || !WriteColor(stream, spec.color2))
    return false;
  // Ends at the first stop that fails to write.
  return std::all_of(spec.stops.begin(), spec.stops.end(),
                     [&](const GradientStop& stop) { return WriteGradientStop(stream, stop); });
}

std::vector<ColorRecord> GetGradientBandColors(const GradientSpec& spec, size_t count) {
  // One or two bands have no room between the end colours, so the stops are ignored there.
  if (!spec.stops.empty() && count > 2) return MultiStopBandColors(count, spec);
  return TwoColorBandColors(count, spec.color1, spec.color2);
}

std::vector<ColorRecord> TwoColorBandColors(size_t count, const ColorRecord& color1,
                                            const ColorRecord& color2) {
  if (count == 0) return {};
  std::vector<ColorRecord> colors(count);
  // The ends keep their own colour models; for one band the single entry is colour 1.
  colors[count - 1] = color2;
  colors[0] = color1;
  if (count > 2) {
    const RgbColor a = ColorToRGB(color1);
    const RgbColor b = ColorToRGB(color2);
    const auto last = int64_t(count - 1);
    // Five bands from black to white: `last` is 4, and the inner bands get 257 / 4 = 64, 512 / 4 =
    // 128 and 767 / 4 = 191.
    for (size_t m = 1; m + 1 < count; ++m) colors[m] = Blend(a, b, int64_t(m), last);
  }
  return colors;
}

std::vector<GradientStop> SortGradientStops(const GradientSpec& spec) {
  std::vector<GradientStop> sorted;
  sorted.reserve(spec.stops.size() + 2);
  // Keeps the front place for colour 1. The search below starts behind it, so a stop at position 0
  // still lands after colour 1.
  sorted.push_back({});
  // Each stop goes before the first placed one with a greater position: a stable sort.
  for (const auto& stop : spec.stops) {
    const auto at = std::upper_bound(
        sorted.begin() + 1, sorted.end(), stop,
        [](const GradientStop& x, const GradientStop& y) { return x.position < y.position; });
    // Stops given as 50 (A), 20, 50 (B) end up as 20, 50 (A), 50 (B), between the 0 and 100 of the
    // end colours.
    sorted.insert(at, stop);
  }
  sorted.front() = {spec.color1, 0};
  sorted.push_back({spec.color2, 100});
  return sorted;
}

// Every band becomes an RGB record here, the first and last included, whereas the two-colour path
// keeps the end records as they are.
std::vector<ColorRecord> MultiStopBandColors(size_t count, const GradientSpec& spec) {
  if (count < 3) return TwoColorBandColors(count, spec.color1, spec.color2);
  const std::vector<GradientStop> sorted = SortGradientStops(spec);
  std::vector<ColorRecord> colors(count);
  // Never moves back, because the percentage f does not fall as i grows. f is a whole percent,
  // rounded down: four bands sit at 0, 33, 66 and 100, and with 201 bands the first two share 0.
  size_t cursor = 0;
  for (size_t i = 0; i < count; ++i) {
    // Wide: radial fills pass hundreds of bands.
    const auto f = int64_t(i * 100 / (count - 1));
    // The last entry sits at 100 and f never exceeds it, so the cursor stays inside.
    while (sorted[cursor + 1].position < f) ++cursor;
    const GradientStop& a = sorted[cursor];
    const GradientStop& b = sorted[cursor + 1];
    const RgbColor ca = ColorToRGB(a.color);
    const int64_t span = int64_t(b.position) - a.position;
    // Happens at f = 0 when a stop also sits at 0: the band takes colour 1, and a division by zero
    // is avoided. Further on, the strict comparison above steps over pairs of stops at one
    // position.
    if (span == 0) {
      colors[i] = BandRecord(ca.red, ca.green, ca.blue);
      continue;
    }
    // Not symmetric at the ends: white to black through red gives (255, 1, 1) in the middle,
    // as stored drawings were painted.
    colors[i] = Blend(ca, ColorToRGB(b.color), f - a.position, span);
  }
  return colors;
}

}  // namespace crv
