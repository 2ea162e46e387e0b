#include "render/attributes/image_fill_image.h"

#include "render/context/render_context.h"

namespace crv {

std::unique_ptr<FillImage> CImageFillImage::Clone() const {
  return std::make_unique<CImageFillImage>(*this);
}

int32_t CImageFillImage::Resolution() const {
  const CCachedImage* cached = image_.cached();
  return cached ? cached->resolution() : 0;
}

std::optional<ColorRecord> CImageFillImage::GetPaletteEntry(int index) const {
  const CDibImage* dib = image_.dib();
  if (!dib || !image_.IsMonochrome() || index < 0 || size_t(index) >= dib->palette().size())
    return std::nullopt;
  return dib->palette()[size_t(index)];
}

bool CImageFillImage::SetPaletteEntry(int index, const ColorRecord& color) {
  CDibImage* dib = image_.dib();
  if (!dib || !image_.IsMonochrome() || index < 0) return false;
  return dib->SetPaletteEntries({&color, 1}, size_t(index));
}

bool CImageFillImage::IsEqual(const FillImage& other) const {
  const CImageRef* handle = other.Handle();
  return handle && image_.IsEqual(*handle);
}

bool CImageFillImage::Draw(CRenderContext& context, const LongRect& destination, uint32_t rop,
                           const LongRect& source) const {
  return context.DrawImage(destination, rop, image_, &source);
}

std::unique_ptr<FillImage> MakeImageFillImage() { return std::make_unique<CImageFillImage>(); }

}  // namespace crv
