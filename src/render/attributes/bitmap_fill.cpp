#include "render/attributes/bitmap_fill.h"

#include "base/arithmetic.h"
#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "crvrendr/gdi.h"
#include "geometry/wide_math.h"
#include "paint/default_attributes.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/shape_clip.h"

namespace crv {
namespace {

// The image record of an empty handle: the kind word 0 and nothing else. It reads a record of
// any kind word without a body; a body it cannot read fails.
class EmptyFillImage final : public FillImage {
 public:
  std::unique_ptr<FillImage> Clone() const override {
    return std::make_unique<EmptyFillImage>(*this);
  }
  int16_t Kind() const override { return kind_; }
  int32_t Width() const override { return 0; }
  int32_t Height() const override { return 0; }
  int32_t Resolution() const override { return 0; }
  bool IsMonochrome() const override { return false; }
  std::optional<ColorRecord> GetPaletteEntry(int) const override { return std::nullopt; }
  bool SetPaletteEntry(int, const ColorRecord&) override { return false; }
  bool IsEqual(const FillImage& other) const override { return other.Kind() == kind_; }
  uint32_t StreamSize() const override { return 2; }
  bool Read(ByteStream& stream) override {
    if (!stream.ReadFields(kind_)) return false;
    // Kinds 2 to 5 carry a body that only the image kinds can read.
    return kind_ < 2 || kind_ > 5;
  }
  bool Write(ByteStream& stream) const override { return stream.WriteFields(kind_); }
  bool Draw(CRenderContext&, const LongRect&, uint32_t, const LongRect&) const override {
    return true;
  }
  const CImageRef* Handle() const override { return nullptr; }

 private:
  int16_t kind_ = kFillImageNone;
};

FillImageMaker& Maker() {
  static FillImageMaker maker = nullptr;
  return maker;
}

constexpr int16_t kMetafileDeviceKind = 5;
constexpr int32_t kDefaultImageDpi = 96;
// What one fill may lay; beyond either the fill fails instead of drawing. The tiles of a tiny
// tile over a large clip: an A0 sheet holds 223,000 tiles of a twelfth of an inch (8 pixels at
// 96 dpi).
constexpr int64_t kMaxBitmapTiles = int64_t{1} << 18;
// The image pixels of all tiles, on devices that are sent the whole image for each tile (printers,
// PostScript, metafiles): an A3 sheet filled with a texture at 300 dpi is 17.4 million, about
// 100 MB of PostScript.
constexpr int64_t kMaxSentTilePixels = int64_t{1} << 25;

// Whether tiles of `tile` (device pixels) over `area`, the aligned tiles' extent, keep within
// what one fill may lay on a device of `caps`; `source` is the image's whole extent.
bool WithinTileLimits(const DeviceCaps& caps, const LongRect& area, const LongRect& tile,
                      const LongRect& source) {
  if (area.left > area.right || area.top > area.bottom) return true;
  const int64_t columns = (int64_t(area.right) - area.left) / tile.right + 1;
  const int64_t rows = (int64_t(area.bottom) - area.top) / tile.bottom + 1;
  if (columns > kMaxBitmapTiles || rows > kMaxBitmapTiles / columns) return false;
  // A display draws only the pixels each tile covers; other devices take the image whole.
  if (caps.kind == DT_RASDISPLAY) return true;
  const int64_t pixels = int64_t(source.right) * source.bottom;
  return pixels <= kMaxSentTilePixels / (columns * rows);
}

// How far a tile's inclusive right and bottom lie from the next tile's left and top. On a
// pixel device each tile covers its own pixels alone: one pixel more would stretch the image and
// lose its last column and row under the next tile. A PostScript interpreter paints an image's
// pixels by their centres and rounds each image's edges apart, so tiles that only meet can both
// miss the row or column of pixels whose centres lie on their common edge: there each tile
// reaches one device unit into the next, which paints over it.
int32_t TileReach(const DeviceCaps& caps) { return caps.postScript ? 0 : -1; }

}  // namespace

void SetFillImageMaker(FillImageMaker maker) { Maker() = maker; }

std::unique_ptr<FillImage> MakeFillImage() {
  if (Maker()) return Maker()();
  return std::make_unique<EmptyFillImage>();
}

uint16_t BitmapFlagsToWord(uint16_t flags) {
  return uint16_t(((flags >> 1) & 1) | ((~flags & 1) << 1));
}

uint16_t BitmapFlagsFromWord(uint16_t word) {
  return uint16_t((~(word >> 1) & 1) | ((word & 1) << 1));
}

CBitmapFill::CBitmapFill(bool bit1, uint16_t scale, bool bit0)
    : CFill(FT_BITMAP),
      flags(
          uint16_t((bit1 ? kBitmapFillNativePattern : 0) | (bit0 ? kBitmapFillFollowsMapping : 0))),
      scale(scale),
      image(MakeFillImage()) {}

CBitmapFill::CBitmapFill(const FillImage& copy, bool bit1, uint16_t scale, bool bit0)
    : CBitmapFill(bit1, scale, bit0) {
  image = copy.Clone();
}

CBitmapFill::CBitmapFill(const CBitmapFill& other) : CFill(other) { Assign(other); }

CBitmapFill& CBitmapFill::Assign(const CBitmapFill& source) {
  if (&source == this) return *this;
  CFill::operator=(source);
  flags = source.flags;
  scale = source.scale;
  image = source.image ? source.image->Clone() : nullptr;
  return *this;
}

std::unique_ptr<CFill> CBitmapFill::Clone() const { return std::make_unique<CBitmapFill>(*this); }

bool CBitmapFill::IsEqual(const CFill& other) const {
  const auto* bitmap = dynamic_cast<const CBitmapFill*>(&other);
  if (!bitmap || !CFill::IsEqual(other) || bitmap->flags != flags || bitmap->scale != scale)
    return false;
  if (!image || !bitmap->image) return image == bitmap->image;
  return image->IsEqual(*bitmap->image);
}

void CBitmapFill::DrawSwatch(CRenderContext& context, LongRect rect, const CLineStyle* pen) const {
  DrawFillSwatch(context, rect, pen, this);
}

const ColorRecord& CBitmapFill::PaletteColor(int index, const ColorRecord& fallback) const {
  colorCache_ = fallback;
  if (image && image->IsMonochrome() &&
      (image->Kind() == kFillImageDib || image->Kind() == kFillImageStripBitmap)) {
    if (const auto entry = image->GetPaletteEntry(index)) colorCache_ = *entry;
  }
  return colorCache_;
}

const ColorRecord& CBitmapFill::GetColor() const { return PaletteColor(0, kBlackColor); }
const ColorRecord& CBitmapFill::GetBackColor() const { return PaletteColor(1, kWhiteColor); }

bool CBitmapFill::SetColor(const ColorRecord& color) {
  return image && image->IsMonochrome() &&
         (image->Kind() == kFillImageDib || image->Kind() == kFillImageStripBitmap) &&
         image->SetPaletteEntry(0, color);
}

bool CBitmapFill::SetBackColor(const ColorRecord& color) {
  return image && image->IsMonochrome() &&
         (image->Kind() == kFillImageDib || image->Kind() == kFillImageStripBitmap) &&
         image->SetPaletteEntry(1, color);
}

uint32_t CBitmapFill::StreamSize() const { return 8 + (image ? image->StreamSize() : 2); }

bool CBitmapFill::Read(ByteStream& stream) {
  uint16_t word = 0;
  if (!CFill::Read(stream) || !stream.ReadFields(word) || !stream.ReadFields(scale)) return false;
  image = MakeFillImage();
  if (!image || !image->Read(stream)) return false;
  // The flags change only when the whole record was read.
  flags = BitmapFlagsFromWord(word);
  return true;
}

bool CBitmapFill::Write(ByteStream& stream) const {
  if (!CFill::Write(stream) || !stream.WriteFields(BitmapFlagsToWord(flags), scale)) return false;
  // A fill without an image stores the empty handle.
  return image ? image->Write(stream) : stream.WriteFields(kFillImageNone);
}

FillDescription CBitmapFill::Describe() const {
  FillDescription description = CFill::Describe();
  description.flags = flags;
  description.image = image ? image->Handle() : nullptr;
  return description;
}

std::optional<LongRect> CBitmapFill::TileSize(CRenderContext& context) const {
  int32_t w = image->Width(), h = image->Height(), dpi = 0;
  if (image->Kind() == kFillImageCached) {
    dpi = image->Resolution();
    --w;
    --h;
  }
  if (dpi <= 0) dpi = kDefaultImageDpi;
  const ScopedValue flagsNow(context.renderFlags,
                             uint16_t(context.renderFlags & ~RF_DEVICE_COORDS));
  EnsureFullMatrix(context.transforms);
  const DeviceCaps& caps = context.device->caps;
  LongRect inch{0, 0, caps.pixelsPerInchX, caps.pixelsPerInchY};
  InvTransformVectorRect(inch, context.transforms.deviceMatrix.Linear());
  const int32_t unitsX = Saturate<int32_t>(int64_t(inch.right) - inch.left);
  const int32_t unitsY = Saturate<int32_t>(int64_t(inch.bottom) - inch.top);
  const int32_t tileW = MulDivRound(w, unitsX, dpi), tileH = MulDivRound(h, unitsY, dpi);
  // A brush knows neither scale nor transforms.
  const uint16_t percent = IsPattern() ? 100 : scale;
  LongRect tile{0, 0, MulDivRound(tileW, percent, 100), MulDivRound(tileH, percent, 100)};
  if ((flags & kBitmapFillFollowsMapping) && !IsPattern())
    MapVectorRectToDevice(tile, context.transforms);
  else
    TransformVectorRect(tile, context.transforms.deviceMatrix.Linear());
  const int64_t width = int64_t(tile.right) - tile.left, height = int64_t(tile.bottom) - tile.top;
  // A negative tile size, as a mirroring mapping gives, paints nothing either.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  return LongRect{0, 0, int32_t(width), int32_t(height)};
}

LongRect AlignTilesToClip(LongRect b, const LongRect& c, int32_t tileW, int32_t tileH) {
  if (c.top > b.top) b.top = Saturate<int32_t>(b.top + (int64_t(c.top) - b.top) / tileH * tileH);
  if (c.left > b.left)
    b.left = Saturate<int32_t>(b.left + (int64_t(c.left) - b.left) / tileW * tileW);
  if (c.bottom < b.bottom) b.bottom = c.bottom;
  if (c.right < b.right) b.right = c.right;
  return b;
}

LongRect AlignTilesToOrigin(LongRect b, int32_t tileW, int32_t tileH) {
  const auto down = [](int32_t v, int32_t step) {
    const int64_t q = int64_t{v} / step - (int64_t{v} % step < 0 ? 1 : 0);
    return Saturate<int32_t>(q * step);
  };
  b.left = down(b.left, tileW);
  b.top = down(b.top, tileH);
  return b;
}

bool CBitmapFill::Render(CRenderContext& context, CElementList& list) const {
  if (!image || !context.device) return true;
  const LongRect clip = context.GetDeviceClipRect();
  const ScopedValue deviceCoords(context.renderFlags,
                                 uint16_t(context.renderFlags | RF_DEVICE_COORDS));
  LongRect bounds = kEmptyLongRect;
  ElementListBounds(bounds, list);
  if (!ClipToShape(context, list)) return true;
  const ScopeExit resetClip([&] { (void)context.ResetClip(); });
  if (context.device->caps.kind == kMetafileDeviceKind && Settings().wmfImageFill == 0) {
    const CFill* grey = Defaults().greyFill ? Defaults().greyFill : Defaults().blackFill;
    const ScopedAttributes standIn(context, {.fill = grey});
    (void)context.DrawRectangle(bounds);
    return true;
  }
  const std::optional<LongRect> tile = TileSize(context);
  if (!tile) return true;
  const int32_t tileW = tile->right, tileH = tile->bottom;
  const LongRect area = AlignTilesToClip(
      IsPattern() ? AlignTilesToOrigin(bounds, tileW, tileH) : bounds, clip, tileW, tileH);
  const LongRect source{0, 0, image->Width(), image->Height()};
  if (!WithinTileLimits(context.device->caps, area, *tile, source)) return false;
  const int32_t reach = TileReach(context.device->caps);
  for (int64_t top = area.top; top <= area.bottom; top += tileH) {
    for (int64_t left = area.left; left <= area.right; left += tileW) {
      const LongRect destination{int32_t(left), int32_t(top),
                                 Saturate<int32_t>(left + tileW + reach),
                                 Saturate<int32_t>(top + tileH + reach)};
      if (!image->Draw(context, destination, kSrcCopy, source)) return false;
      if (!context.ContinueDrawing()) return false;
    }
  }
  return true;
}

}  // namespace crv
