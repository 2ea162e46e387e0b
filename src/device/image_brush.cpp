/*
 * Sorts an image into a GDI bitmap, a one-colour brush or a packed DIB, and fills the brush record
 * to match. Only a true answer makes the record usable, since a failed packing leaves its kind and
 * size set.
 */
#include "device/image_brush.h"

namespace crv {

bool ReadImageBrush(const CImageRef& image, ImageBrush& brush) {
  // Clears what an earlier image left, so that a stale handle, pattern or solid flag cannot
  // survive.
  brush = {};
  if (const CGdiBitmapImage* bitmap = image.gdiBitmap()) {
    if (!bitmap->bitmap()) return false;
    brush.kind = ImageBrush::Kind::Bitmap;
    brush.bitmap = bitmap->bitmap();
    brush.width = bitmap->width();
    brush.height = bitmap->height();
    brush.foreground = GetColorRef(bitmap->foreground());
    brush.background = GetColorRef(bitmap->background());
    return true;
  }
  if (const CDibImage* dib = image.dib()) {
    brush.kind = ImageBrush::Kind::Dib;
    brush.width = dib->width();
    brush.height = dib->height();
    const auto& palette = dib->palette();
    // Two equal colours make a one-bit image one colour; a deeper one has more.
    if (dib->bitsPerPixel() == 1 && palette.size() >= 2 && CompareColors(palette[0], palette[1])) {
      // Returns before packing, so a solid brush carries a size and colour but no pattern bytes.
      brush.solid = true;
      brush.solidColor = palette[0];
      return true;
    }
    auto packed = dib->ToPackedDib(false);
    if (!packed) return false;
    auto pattern = std::make_shared<BrushPattern>();
    pattern->bytes = std::move(*packed);
    brush.packedDib = std::move(pattern);
    return true;
  }
  return false;
}

}  // namespace crv
