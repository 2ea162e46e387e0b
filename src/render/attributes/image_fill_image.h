// The image of bitmap fills: an image handle of any kind, read, written and drawn through the
// handle's own operations, with the palette entries of one-bit DIBs and strip bitmaps as the
// fill's colours. The library's start-up installs it as the fill image maker.
#pragma once

#include <memory>

#include "image/image_ref.h"
#include "render/attributes/bitmap_fill.h"

namespace crv {

class CImageFillImage final : public FillImage {
 public:
  CImageFillImage() = default;
  explicit CImageFillImage(const CImageRef& image) : image_(image) {}

  std::unique_ptr<FillImage> Clone() const override;
  int16_t Kind() const override { return image_.kind(); }
  int32_t Width() const override { return image_.GetWidth(); }
  int32_t Height() const override { return image_.GetHeight(); }
  int32_t Resolution() const override;
  bool IsMonochrome() const override { return image_.IsMonochrome(); }
  std::optional<ColorRecord> GetPaletteEntry(int index) const override;
  bool SetPaletteEntry(int index, const ColorRecord& color) override;
  bool IsEqual(const FillImage& other) const override;
  uint32_t StreamSize() const override { return image_.GetStreamSize(); }
  [[nodiscard]] bool Read(ByteStream& stream) override { return image_.Read(stream); }
  [[nodiscard]] bool Write(ByteStream& stream) const override { return image_.Write(stream); }
  [[nodiscard]] bool Draw(CRenderContext& context, const LongRect& destination, uint32_t rop,
                          const LongRect& source) const override;
  const CImageRef* Handle() const override { return &image_; }

  CImageRef& image() { return image_; }

 private:
  CImageRef image_;
};

// The maker that SetFillImageMaker takes.
std::unique_ptr<FillImage> MakeImageFillImage();

}  // namespace crv
