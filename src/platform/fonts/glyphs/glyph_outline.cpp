#include "platform/fonts/glyphs/glyph_outline.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/fonts/device_units.h"
#include "platform/fonts/glyphs/glyph_mask.h"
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

// `box` is that of the glyph's mask; nothing for a blank glyph.
GLYPHMETRICS MetricsOf(const std::optional<MaskBox>& box, double advance, const Affine& matrix) {
  GLYPHMETRICS metrics{};
  // A blank glyph has a box of one pixel, at the pen position.
  metrics.gmBlackBoxX = box ? static_cast<uint32_t>(box->width) : 1;
  metrics.gmBlackBoxY = box ? static_cast<uint32_t>(box->height) : 1;
  metrics.gmptGlyphOrigin = {box ? SaturateToInt16(box->left) : int16_t{0},
                             box ? SaturateToInt16(box->top) : int16_t{0}};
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
  std::vector<uint8_t> bytes;
  std::optional<MaskBox> box;
  if (format == GGO_BITMAP) {
    const GlyphMask mask = RasteriseOutline(outline);
    if (!mask.bits.empty()) box = MaskBox{mask.left, mask.top, mask.width, mask.height};
    bytes = BitmapOf(mask);
  } else if (metrics) {
    // Only the bitmap needs the pixels: the other forms take the mask's box from the outline.
    box = MaskBoxOf(outline);
  }
  if (metrics) *metrics = MetricsOf(box, font.Advance(code), transform);
  if (format == GGO_NATIVE) bytes = NativeOutline(outline);
  if (bytes.size() > GDI_ERROR - 1) return GDI_ERROR;
  const auto needed = static_cast<uint32_t>(bytes.size());
  if (!buffer || size == 0) return needed;
  if (size < needed) return GDI_ERROR;
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(buffer));
  return needed;
}

}  // namespace crv::platform::fonts
