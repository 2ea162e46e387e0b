// The bitmap fill: an image tiled across the shape from the top-left corner of its bounds, the
// tile as large as the image's physical size (or a percentage of it), following either the
// drawing's whole mapping or the device's alone.
//
// The fill reaches its image through `FillImage`, what it needs of an image handle: size,
// resolution, the two palette entries of monochrome images, equality, the stream record and
// drawing into a device rectangle. The image kinds provide it; until a maker is installed, the
// fill holds the empty image, whose record is the kind word alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "color/color_record.h"
#include "paint/fill.h"
#include "render/context/render_context.h"

namespace crv {

// The kind words of image records that the bitmap fill looks at.
inline constexpr int16_t kFillImageNone = 0;
inline constexpr int16_t kFillImageDib = 2;
inline constexpr int16_t kFillImageCached = 3;
inline constexpr int16_t kFillImageStripBitmap = 5;

class FillImage {
 public:
  virtual ~FillImage() = default;
  // Null when memory runs out.
  virtual std::unique_ptr<FillImage> Clone() const = 0;
  virtual int16_t Kind() const = 0;
  // Pixels; 0 when empty.
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // Pixels per inch of a cached raster image; 0 for the other kinds.
  virtual int32_t Resolution() const = 0;
  virtual bool IsMonochrome() const = 0;
  // Palette entry 0 or 1 of a monochrome DIB or strip bitmap; none for the others.
  virtual std::optional<ColorRecord> GetPaletteEntry(int index) const = 0;
  virtual bool SetPaletteEntry(int index, const ColorRecord& color) = 0;
  virtual bool IsEqual(const FillImage& other) const = 0;
  // The record, kind word first.
  virtual uint32_t StreamSize() const = 0;
  [[nodiscard]] virtual bool Read(ByteStream& stream) = 0;
  [[nodiscard]] virtual bool Write(ByteStream& stream) const = 0;
  // Draws `source` (image pixels) into `destination` (device pixels, inclusive) through the
  // context; false when the context's abort test asks to stop.
  [[nodiscard]] virtual bool Draw(CRenderContext& context, const LongRect& destination,
                                  uint32_t rop, const LongRect& source) const = 0;
  // The handle devices draw; null while none exists.
  virtual const CImageRef* Handle() const = 0;
};

// The image a new or freshly read fill starts from; null when memory runs out. The start-up of
// the image kinds installs theirs; without one the empty image stands in.
using FillImageMaker = std::unique_ptr<FillImage> (*)();
void SetFillImageMaker(FillImageMaker maker);
std::unique_ptr<FillImage> MakeFillImage();

inline constexpr uint32_t kSrcCopy = 0x00CC0020;

class CBitmapFill final : public CFill {
 public:
  // The fill reader uses (1, 0, 1).
  CBitmapFill(bool bit1, uint16_t scale, bool bit0);
  CBitmapFill(const FillImage& image, bool bit1, uint16_t scale, bool bit0);
  CBitmapFill(const CBitmapFill& other);
  CBitmapFill& operator=(const CBitmapFill& other) { return Assign(other); }

  [[nodiscard]] bool Render(CRenderContext& context, CElementList& list) const override;
  std::unique_ptr<CFill> Clone() const override;
  bool IsEqual(const CFill& other) const override;
  void DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const override;
  // Black and white, or palette entries 0 and 1 of a monochrome DIB or strip bitmap.
  const ColorRecord& GetColor() const override;
  const ColorRecord& GetBackColor() const override;
  bool SetColor(const ColorRecord& color) override;
  bool SetBackColor(const ColorRecord& color) override;
  uint32_t StreamSize() const override;
  [[nodiscard]] bool Read(ByteStream& stream) override;
  [[nodiscard]] bool Write(ByteStream& stream) const override;
  FillDescription Describe() const override;

  CBitmapFill& Assign(const CBitmapFill& source);
  void SetImage(std::unique_ptr<FillImage> adopted) { image = std::move(adopted); }
  void SetImageCopy(const FillImage& copy) { image = copy.Clone(); }

  // The tile in device pixels for `context`: (0, 0, width, height); empty when the tile maps to
  // nothing. A pattern's tile is the image at its physical size by the device mapping alone.
  std::optional<LongRect> TileSize(CRenderContext& context) const;
  bool IsPattern() const { return (flags & kBitmapFillNativePattern) != 0; }

  // kBitmapFillFollowsMapping: the tile follows the context's full mapping; else the device
  // mapping alone. kBitmapFillNativePattern: the fill is a pattern, painted as a brush shows an
  // image: the whole image repeated from the device's origin at its physical size, whatever the
  // scale and the mapping say. The engine paints it, the same on every device; the devices'
  // brushes would show only the image's top left 8 by 8 pixels.
  uint16_t flags = 0;
  // Percent of the image's physical size.
  uint16_t scale = 0;
  // Owned; null when it could not be made, which paints nothing.
  std::unique_ptr<FillImage> image;

 private:
  // The palette colour, or `fallback`; the result lives until the next call.
  const ColorRecord& PaletteColor(int index, const ColorRecord& fallback) const;
  mutable ColorRecord colorCache_;
};

// The stored flag word holds `flags` bit 1 in its bit 0 and the inverse of `flags` bit 0 in its
// bit 1.
uint16_t BitmapFlagsToWord(uint16_t flags);
uint16_t BitmapFlagsFromWord(uint16_t word);

// The first tile's corner: the shape's bounds `b`, brought within whole tiles of the clip `c`.
LongRect AlignTilesToClip(LongRect b, const LongRect& c, int32_t tileW, int32_t tileH);
// `b` with its left and top moved back onto whole tiles from the device's origin, where a
// pattern's tiles lie.
LongRect AlignTilesToOrigin(LongRect b, int32_t tileW, int32_t tileH);

}  // namespace crv
