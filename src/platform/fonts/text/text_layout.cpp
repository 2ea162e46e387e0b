/*
 * Places a line of text on the device: decoded characters become steps along the baseline, and the
 * steps become glyph positions, a background quad and bars. All positions go through one Frame, so
 * the same arithmetic serves level and rotated text. The total width has to be known before any
 * glyph is placed, because centred and right-aligned text starts at a distance that depends on it.
 */
#include "platform/fonts/text/text_layout.h"

#include <cmath>

#include "platform/fonts/device_units.h"

namespace crv::platform::fonts {
namespace {

// The baseline's direction and the glyphs' downward direction, on a device whose y grows down.
struct Frame {
  DevicePoint along;
  DevicePoint down;

  // The angle is in radians, counter-clockwise as seen. At 0 the text runs along (1, 0) with down
  // at (0, 1); at a quarter turn it runs up the device, (0, -1), and its down points right, (1,
  // 0).
  explicit Frame(double angle)
      : along{std::cos(angle), -std::sin(angle)}, down{std::sin(angle), std::cos(angle)} {}

  DevicePoint At(DevicePoint origin, double a, double d) const {
    return {origin.x + a * along.x + d * down.x, origin.y + a * along.y + d * down.y};
  }
};

std::vector<int64_t> Steps(RealizedFont& font, const std::vector<TextCharacter>& characters,
                           std::span<const int32_t> advances) {
  std::vector<int64_t> steps;
  steps.reserve(characters.size());
  size_t byte = 0;
  for (const TextCharacter& character : characters) {
    int64_t step = 0;
    if (advances.empty()) {
      step = font.Advance(character.code);
    } else {
      // Advances come one per byte, not per character, so a two-byte character with 8 and 8 steps
      // by 16. Bytes past the end of the list add nothing.
      for (size_t i = 0; i < character.bytes && byte + i < advances.size(); ++i)
        step += advances[byte + i];
    }
    byte += character.bytes;
    steps.push_back(step);
  }
  return steps;
}

// The corners go round the quad in order, as a polygon fill needs. Negative values of top and
// bottom lie above the start point.
DeviceQuad Band(const Frame& frame, DevicePoint start, double width, double top, double bottom) {
  return {frame.At(start, 0, top), frame.At(start, width, top), frame.At(start, width, bottom),
          frame.At(start, 0, bottom)};
}

}  // namespace

TextLayout LayOutText(RealizedFont& font, DevicePoint reference, unsigned alignment,
                      std::string_view text, std::span<const int32_t> advances) {
  const Frame frame(font.Angle());
  const TEXTMETRIC& metrics = font.Metrics();
  const std::vector<TextCharacter> characters = font.Decode(text);
  const std::vector<int64_t> steps = Steps(font, characters, advances);
  TextLayout layout;
  for (const int64_t step : steps) layout.width += step;
  const auto width = static_cast<double>(layout.width);

  double shift = 0;  // Along the baseline, from the reference point to the text's start.
  if ((alignment & TA_HORIZONTAL_MASK) == TA_CENTER) shift = -width / 2;
  if ((alignment & TA_HORIZONTAL_MASK) == TA_RIGHT) shift = -width;
  // This default is top alignment: with an ascent of 12 the baseline lies 12 units below the
  // reference point.
  double drop = metrics.tmAscent;  // Down, from the reference point to the baseline.
  if ((alignment & TA_VERTICAL_MASK) == TA_BASELINE) drop = 0;
  if ((alignment & TA_VERTICAL_MASK) == TA_BOTTOM) drop = -metrics.tmDescent;
  const DevicePoint start = frame.At(reference, shift, drop);

  layout.glyphs.reserve(characters.size());
  // The pen stays unrounded and each glyph is rounded from it separately, so errors do not build
  // up along slanted text.
  double pen = 0;
  for (size_t i = 0; i < characters.size(); ++i) {
    const DevicePoint at = frame.At(start, pen, 0);
    layout.glyphs.push_back({characters[i].code, RoundToInt32(at.x), RoundToInt32(at.y),
                             font.Mask(characters[i].code)});
    pen += static_cast<double>(steps[i]);
  }
  layout.cells = Band(frame, start, width, -metrics.tmAscent, metrics.tmDescent);
  const LOGFONT& request = font.Request();
  if (request.lfUnderline) {
    const TextBar bar = font.Underline();
    // The bar's position counts up from the baseline: position -2 and thickness 1 give a band from
    // 2 to 3 units below it.
    layout.bars.push_back(Band(frame, start, width, -bar.position, bar.thickness - bar.position));
  }
  if (request.lfStrikeOut) {
    const TextBar bar = font.Strikeout();
    layout.bars.push_back(Band(frame, start, width, -bar.position, bar.thickness - bar.position));
  }
  // Centred text leaves the reference where it was. The vertical drop is left out of the new
  // point, so a following call with the same alignment shares this baseline.
  const double moved = (alignment & TA_HORIZONTAL_MASK) == TA_LEFT    ? width
                       : (alignment & TA_HORIZONTAL_MASK) == TA_RIGHT ? -width
                                                                      : 0;
  layout.nextReference = frame.At(reference, moved, 0);
  return layout;
}

}  // namespace crv::platform::fonts
