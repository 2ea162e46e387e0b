#include "device/image_brush.h"

namespace crv {

bool ReadImageBrush(const CImageRef& image, ImageBrush& brush) {
  brush = {};
  if (const CGdiBitmapImage* bitmap = image.gdiBitmap()) {
    if (!bitmap->bitmap()) return false;
    brush.kind = ImageBrush::Kind::Bitmap;
    brush.bitmap = bitmap->bitmap();
    brush.foreground = GetColorRef(bitmap->foreground());
    brush.background = GetColorRef(bitmap->background());
    return true;
  }
  if (const CDibImage* dib = image.dib()) {
    brush.kind = ImageBrush::Kind::Dib;
    const auto& palette = dib->palette();
    if (palette.size() >= 2 && CompareColors(palette[0], palette[1])) {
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
