#include "platform/fonts/glyphs/glyph_outline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fonts/device_units.h"
#include "platform/fonts/glyphs/native_outline.h"

namespace crv::platform::fonts {
namespace {

Affine MatrixOf(const MAT2* matrix) {
  if (!matrix) return {};
  return {.xx = FromFixed(matrix->eM11),
          .xy = FromFixed(matrix->eM21),
          .yx = FromFixed(matrix->eM12),
          .yy = FromFixed(matrix->eM22)};
}

GLYPHMETRICS MetricsOf(const GlyphMask& mask, double advance, const Affine& matrix) {
  GLYPHMETRICS metrics{};
  const bool blank = mask.bits.empty();
  // A blank glyph has a box of one pixel, at the pen position.
  metrics.gmBlackBoxX = blank ? 1 : static_cast<uint32_t>(mask.width);
  metrics.gmBlackBoxY = blank ? 1 : static_cast<uint32_t>(mask.height);
  metrics.gmptGlyphOrigin = {blank ? int16_t{0} : SaturateToInt16(mask.left),
                             blank ? int16_t{0} : SaturateToInt16(mask.top)};
  metrics.gmCellIncX = SaturateToInt16(RoundToInt32(advance * matrix.xx));
  metrics.gmCellIncY = SaturateToInt16(RoundToInt32(advance * matrix.yx));
  return metrics;
}

// Rows padded to 4 bytes.
std::vector<uint8_t> BitmapOf(const GlyphMask& mask) {
  if (mask.bits.empty()) return {};
  const size_t pitch = (static_cast<size_t>(mask.pitch) + 3) & ~size_t{3};
  std::vector<uint8_t> bytes(pitch * static_cast<size_t>(mask.height));
  for (size_t row = 0; row < static_cast<size_t>(mask.height); ++row)
    std::memcpy(&bytes[row * pitch], &mask.bits[row * static_cast<size_t>(mask.pitch)],
                static_cast<size_t>(mask.pitch));
  return bytes;
}

}  // namespace

uint32_t GlyphOutline(RealizedFont& font, unsigned character, unsigned format,
                      GLYPHMETRICS* metrics, uint32_t size, void* buffer, const MAT2* matrix) {
  if (format != GGO_METRICS && format != GGO_BITMAP && format != GGO_NATIVE) return GDI_ERROR;
  const auto code = static_cast<uint16_t>(character);
  const Affine transform = MatrixOf(matrix);
  const DesignOutline outline = Transformed(font.Outline(code), transform);
  const GlyphMask mask = RasteriseOutline(outline);
  if (metrics) *metrics = MetricsOf(mask, font.Advance(code), transform);
  std::vector<uint8_t> bytes;
  if (format == GGO_BITMAP) bytes = BitmapOf(mask);
  if (format == GGO_NATIVE) bytes = NativeOutline(outline);
  if (bytes.size() > GDI_ERROR - 1) return GDI_ERROR;
  const auto needed = static_cast<uint32_t>(bytes.size());
  if (!buffer || size == 0) return needed;
  if (size < needed) return GDI_ERROR;
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(buffer));
  return needed;
}

}  // namespace crv::platform::fonts
