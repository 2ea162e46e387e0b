/*
 * Adapts an image handle to what a bitmap fill asks of its image, choosing the palette source by
 * the kind of image held.
 */
#include "render/attributes/image_fill_image.h"

#include "render/context/render_context.h"

namespace crv {

std::unique_ptr<FillImage> CImageFillImage::Clone() const {
  return std::make_unique<CImageFillImage>(image_);
}

// 0 stands for no resolution known: only a cached image supplies one.
int32_t CImageFillImage::Resolution() const {
  const CCachedImage* cached = image_.cached();
  return cached ? cached->resolution() : 0;
}

// Two-colour images only. An index past a DIB's palette, or a strip bitmap that does not deliver
// exactly one colour, gives no entry.
std::optional<ColorRecord> CImageFillImage::GetPaletteEntry(int index) const {
  if (index < 0 || !image_.IsMonochrome()) return std::nullopt;
  const auto at = static_cast<size_t>(index);
  if (const CDibImage* dib = image_.dib(); dib && at < dib->palette().size())
    return dib->palette()[at];
  if (const CVbmImage* vbm = image_.vbm()) {
    ColorRecord color{};
    if (vbm->GetPaletteColors({&color, 1}, at) == 1) return color;
  }
  return std::nullopt;
}

bool CImageFillImage::SetPaletteEntry(int index, const ColorRecord& color) {
  if (index < 0 || !image_.IsMonochrome()) return false;
  const auto at = static_cast<size_t>(index);
  // A DIB's own answer is final here; the strip bitmap is tried only when there is no DIB.
  if (CDibImage* dib = image_.dib()) return dib->SetPaletteEntries({&color, 1}, at);
  if (CVbmImage* vbm = image_.vbm()) return vbm->SetPaletteColors({&color, 1}, at) == 1;
  return false;
}

bool CImageFillImage::IsEqual(const FillImage& other) const {
  const CImageRef* theirs = other.Handle();
  // An image without a handle offers nothing to compare but its kind.
  return theirs ? image_.IsEqual(*theirs) : other.Kind() == Kind();
}

bool CImageFillImage::Draw(CRenderContext& context, const LongRect& destination, uint32_t rop,
                           const LongRect& source) const {
  // A tile the device cannot draw is passed over; only the abort test stops the tiling.
  (void)context.DrawImage(destination, rop, image_, &source);
  return true;
}

std::unique_ptr<FillImage> MakeImageFillImage() { return std::make_unique<CImageFillImage>(); }

}  // namespace crv
