// The GDI device's image output: GDI bitmaps are blitted from a memory context, device-independent
// images go out as DIB transfers, cached raster images in bands, strip bitmaps through the bitmap
// transfer engine.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/arithmetic.h"
#include "base/engine_settings.h"
#include "base/scope_guard.h"
#include "device/band_buffer.h"
#include "device/gdi_device.h"
#include "device/short_points.h"
#include "image/image_ref.h"
#include "image/strip/color_match.h"
#include "image/strip/transfer.h"

namespace crv {
namespace {

// Bytes of one band of rows of an unscaled DIB transfer.
constexpr size_t kDibBandBytes = 32768;

// The header and one colour a palette entry; the colour counts never claim more entries than
// are stored.
std::vector<uint8_t> DibInfo(const CDibImage& dib, int32_t rows) {
  const DibHeader& h = dib.header();
  const size_t colors = dib.palette().size();
  std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = h.width;
  header.biHeight = rows;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(h.bitsPerPixel);
  header.biCompression = static_cast<uint32_t>(h.compression);
  header.biSizeImage = static_cast<uint32_t>(h.imageSize);
  header.biXPelsPerMeter = h.xResolution;
  header.biYPelsPerMeter = h.yResolution;
  header.biClrUsed = static_cast<uint32_t>(std::clamp<int64_t>(h.colorsUsed, 0, colors));
  header.biClrImportant = static_cast<uint32_t>(std::clamp<int64_t>(h.colorsImportant, 0, colors));
  std::memcpy(block.data(), &header, sizeof header);
  for (size_t i = 0; i < colors; ++i) {
    const uint32_t ref = GetColorRef(dib.palette()[i]);
    const RGBQUAD quad{static_cast<uint8_t>(ref >> 16), static_cast<uint8_t>(ref >> 8),
                       static_cast<uint8_t>(ref), 0};
    std::memcpy(block.data() + sizeof header + i * sizeof quad, &quad, sizeof quad);
  }
  return block;
}

const BITMAPINFO* Info(const std::vector<uint8_t>& block) {
  return reinterpret_cast<const BITMAPINFO*>(block.data());
}

// Only uncompressed images whose every row is held can be cut into bands.
bool HoldsEveryRow(const CDibImage& dib) {
  return dib.header().compression == 0 && dib.width() > 0 && dib.height() > 0 &&
         dib.bits().size() >= dib.Stride() * static_cast<size_t>(dib.height());
}

// Draws the DIB at the destination's top left, bands from the bottom up. The raster operation
// and the source origin do not apply to this transfer.
bool DrawDibUnscaled(HDC dc, const LongRect& destination, const CDibImage& dib) {
  if (!HoldsEveryRow(dib)) return false;
  const size_t stride = dib.Stride();
  const auto height = static_cast<size_t>(dib.height());
  const size_t bandRows = std::max<size_t>(1, kDibBandBytes / stride);
  std::vector<uint8_t> rows;
  int result = 0;
  for (size_t start = 0; start < height; start += bandRows) {
    const size_t count = std::min(bandRows, height - start);
    rows.assign(dib.bits().begin() + static_cast<ptrdiff_t>(start * stride),
                dib.bits().begin() + static_cast<ptrdiff_t>((start + count) * stride));
    const auto info = DibInfo(dib, static_cast<int32_t>(count));
    const int32_t top = SaturateAdd(destination.top, static_cast<int32_t>(height - start - count));
    result =
        SetDIBitsToDevice(dc, destination.left, top, dib.width(), static_cast<int>(count), 0, 0, 0,
                          static_cast<int>(count), rows.data(), Info(info), DIB_RGB_COLORS);
    if (result == 0) break;
  }
  return result != 0;
}

// The inclusive destination from the source rectangle, whose y counts from the DIB's bottom.
bool StretchDib(HDC dc, const LongRect& d, const CDibImage& dib, const LongRect& s, uint32_t rop) {
  if (!HoldsEveryRow(dib)) return false;
  const int32_t sourceY = s.bottom < 0 || s.bottom > dib.height() ? 0 : dib.height() - s.bottom;
  const auto info = DibInfo(dib, dib.height());
  return StretchDIBits(dc, d.left, d.top, SaturateAdd(SaturateSub(d.right, d.left), 1),
                       SaturateAdd(SaturateSub(d.bottom, d.top), 1), s.left, sourceY,
                       std::max(1, SaturateSub(s.right, s.left)),
                       std::max(1, SaturateSub(s.bottom, s.top)), dib.bits().data(), Info(info),
                       DIB_RGB_COLORS, rop) != 0;
}

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

bool ContinueThroughHost(void* host) { return static_cast<DeviceHost*>(host)->ContinueDrawing(); }

// The colours a one-bit strip bitmap draws in: the text colour for its 0 bits, the background
// colour for its 1 bits.
struct MonoColors {
  COLORREF text = kBlack;
  COLORREF background = kWhite;
};

MonoColors MonoColorsOf(const CVbmImage& image) {
  uint32_t entries[2] = {kWhite, kBlack};
  (void)image.GetPaletteEntries(entries, 0);
  const bool transparent = (image.planes() & kVbmTransparentFlag) != 0;
  return {entries[1] & kWhite, transparent ? kWhite : entries[0] & kWhite};
}

bool IsMonochromeDevice(const DeviceCaps& caps) {
  return caps.planes == 1 && caps.bitsPerPixel == 1 && caps.colors == 2;
}

// A monochrome device shows set bits white and clear bits black, whatever colours the bitmap
// is in. The copy's bits are set where the lighter of the two colours shows, so that the device
// draws the picture a colour one would, in black and white.
std::optional<CVbmImage> MonoCopyFor(const CVbmImage& image, const MonoColors& colors) {
  CVbmImage copy(image.width(), image.height(), 1, 1);
  if (!copy.vbm()) return std::nullopt;
  const TransferPoint end{image.width(), image.height()};
  if (!TransferBitmap(image.vbm(), copy.vbm(), nullptr, nullptr, end, {0, 0}, end, {0, 0},
                      kRopSrcCopy, 0))
    return std::nullopt;
  // A one-bit transfer copies the bits as they are: the background shows in the set bits.
  if (ColorToGrey(colors.text) > ColorToGrey(colors.background))
    for (uint8_t& byte : copy.vbm()->bits) byte = static_cast<uint8_t>(~byte);
  const uint32_t entries[2] = {kWhite, kBlack};
  (void)copy.SetPaletteEntries(entries, 0);
  copy.SetTransparent((image.planes() & kVbmTransparentFlag) != 0);
  return copy;
}

bool IsTransparentMono(const CVbmImage& image) {
  return image.IsMonochrome() && (image.planes() & kVbmTransparentFlag);
}

// A metafile holds no transparent transfer: a one-bit image whose background is transparent goes
// as a mask that blackens where its foreground lies (SRCAND), then as its foreground over black
// (SRCPAINT), so that whatever lay under its background still shows.
bool StretchTransparentMono(HDC dc, const LongRect& d, const CVbmImage& image, const LongRect& s) {
  auto dib = image.ToDibImage();
  if (!dib || dib->GetPaletteSize() != 2 || dib->palette().size() != 2) return false;
  // The transparent pixels are those in the colour of the image's palette entry 0.
  uint32_t entries[1] = {kWhite};
  (void)image.GetPaletteEntries(entries, 0);
  const size_t clear = (GetColorRef(dib->palette()[1]) & kWhite) == (entries[0] & kWhite) ? 1 : 0;
  const ColorRecord black = RgbRecord(0, 0, 0), white = RgbRecord(255, 255, 255);
  const ColorRecord foreground = dib->palette()[1 - clear];
  ColorRecord mask[2], paint[2];
  mask[clear] = white;
  mask[1 - clear] = black;
  paint[clear] = black;
  paint[1 - clear] = foreground;
  return dib->SetPalette(mask, 2) && StretchDib(dc, d, *dib, s, SRCAND) &&
         dib->SetPalette(paint, 2) && StretchDib(dc, d, *dib, s, SRCPAINT);
}

// One axis of a strip bitmap transfer: the source [sourceStart, sourceEnd) onto the destination
// [start, end).
struct TransferSpan {
  int32_t sourceStart;
  int32_t sourceEnd;
  int32_t start;
  int32_t end;
};

// The spans of one axis that draw what of `whole` lies in [low, high). A transfer is no longer
// than kMaxTransferExtent, but an enlarged bitmap may reach far beyond what the device shows: then
// the source pixel at each end of the visible part is drawn alone, cut to what shows of it, and
// the whole pixels between in one span. A span that fits, or that shrinks its source, is kept.
std::vector<TransferSpan> SpansToDraw(const TransferSpan& whole, int32_t low, int32_t high) {
  const int64_t sw = int64_t{whole.sourceEnd} - whole.sourceStart;
  const int64_t dw = int64_t{whole.end} - whole.start;
  if (dw < kMaxTransferExtent || sw <= 0 || sw > dw) return {whole};
  const int32_t lo = std::max(whole.start, low), hi = std::min(whole.end, high);
  if (lo >= hi) return {};
  // The source pixel under a destination pixel, and the first destination pixel of a source one.
  const auto pixelAt = [&](int32_t p) {
    return static_cast<int32_t>((int64_t{p} - whole.start) * sw / dw);
  };
  const auto edgeOf = [&](int32_t k) {
    return static_cast<int32_t>(whole.start + (int64_t{k} * dw + sw - 1) / sw);
  };
  const int32_t first = pixelAt(lo), last = pixelAt(hi - 1);
  const auto pixels = [&](int32_t from, int32_t to, int32_t start, int32_t end) {
    return TransferSpan{whole.sourceStart + from, whole.sourceStart + to, start, end};
  };
  if (first == last) return {pixels(first, first + 1, lo, hi)};
  std::vector<TransferSpan> spans{pixels(first, first + 1, lo, edgeOf(first + 1))};
  if (first + 1 < last) spans.push_back(pixels(first + 1, last, edgeOf(first + 1), edgeOf(last)));
  spans.push_back(pixels(last, last + 1, edgeOf(last), hi));
  return spans;
}

}  // namespace

// The source rectangle `s` (ends exclusive) into the destination `d` (ends inclusive).
bool CGdiDevice::TransferVbm(const LongRect& d, uint32_t rop, const CVbmImage& image,
                             const LongRect& s) {
  if (!image.vbm()) return false;
  const bool transparent = (image.planes() & kVbmTransparentFlag) != 0;
  const int previousMode = SetBkMode(dc_, transparent ? TRANSPARENT : OPAQUE);
  const ScopeExit restoreMode([&] { SetBkMode(dc_, previousMode); });
  std::optional<CVbmImage> copy;
  const CVbmImage* drawn = &image;
  COLORREF previousText = 0, previousBackground = 0;
  const bool mono = image.IsMonochrome();
  if (mono) {
    const MonoColors colors = MonoColorsOf(image);
    previousText = SetTextColor(dc_, colors.text);
    previousBackground = SetBkColor(dc_, colors.background);
    if (!Settings().doNotInvertMonoBmps && IsMonochromeDevice(caps) &&
        (colors.text != kBlack || colors.background != kWhite)) {
      // The copy draws in the same two colours, which its palette now holds.
      copy = MonoCopyFor(image, colors);
      if (copy) drawn = &*copy;
    }
  }
  const ScopeExit restoreColors([&] {
    if (!mono) return;
    SetTextColor(dc_, previousText);
    SetBkColor(dc_, previousBackground);
  });
  TransferProgress progress;
  progress.data = owner;
  progress.proc = ContinueThroughHost;
  TransferCallbacks callbacks;
  if (owner) callbacks.progress = &progress;
  RECT visible{};
  if (::GetClipBox(dc_, &visible) == ERROR) return false;
  const auto across =
      SpansToDraw({s.left, s.right, d.left, SaturateAdd(d.right, 1)}, visible.left, visible.right);
  const auto down =
      SpansToDraw({s.top, s.bottom, d.top, SaturateAdd(d.bottom, 1)}, visible.top, visible.bottom);
  bool drawnAll = true;
  for (const TransferSpan& y : down) {
    for (const TransferSpan& x : across) {
      drawnAll =
          TransferBitmap(drawn->vbm(), nullptr, nullptr, dc_, {x.sourceEnd, y.sourceEnd},
                         {x.sourceStart, y.sourceStart}, {x.end, y.end}, {x.start, y.start}, rop,
                         static_cast<uint16_t>(transparent ? XFER_TRANSPARENT : 0), callbacks) &&
          drawnAll;
    }
  }
  return drawnAll;
}

bool CGdiDevice::BlitGdiBitmap(const LongRect& destination, uint32_t rop,
                               const CGdiBitmapImage& image, const LongRect& source, bool stretch) {
  if (!image.bitmap()) return false;
  // A one-bit bitmap draws its 0 bits in the text colour and its 1 bits in the background's.
  if (image.planes() == 1 && image.bitsPerPixel() == 1) {
    SetDcTextColor(GetColorRef(image.foreground()), *state_);
    SetDcBkColor(GetColorRef(image.background()), *state_);
  }
  const HDC memory = CreateCompatibleDC(dc_);
  if (!memory) return false;
  const HGDIOBJ previous = SelectObject(memory, image.bitmap());
  const auto shortValue = [](int64_t v) { return int(std::clamp<int64_t>(v, -32768, 32767)); };
  const LongRect& d = destination;
  if (stretch) {
    (void)::StretchBlt(dc_, shortValue(d.left), shortValue(d.top),
                       shortValue(int64_t{d.right} - d.left), shortValue(int64_t{d.bottom} - d.top),
                       memory, shortValue(source.left), shortValue(source.top),
                       shortValue(int64_t{source.right} - source.left),
                       shortValue(int64_t{source.bottom} - source.top), rop);
  } else {
    // Cut into GDI's safe range; what the cut takes from the left and top moves the source.
    const auto safe = [](int32_t v) { return std::clamp(v, kShortClipMin, kShortClipMax); };
    const LongRect cut{safe(d.left), safe(d.top), safe(d.right), safe(d.bottom)};
    (void)::BitBlt(dc_, cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top, memory,
                   shortValue(int64_t{source.left} + cut.left - d.left),
                   shortValue(int64_t{source.top} + cut.top - d.top), rop);
  }
  if (previous) SelectObject(memory, previous);
  DeleteDC(memory);
  return true;
}

bool CGdiDevice::DrawImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                           const LongPoint& sourceOrigin) {
  if (!state_) return false;
  SelectGdiState(false, false, false);
  switch (image.kind()) {
    case IMAGE_KIND_GDIBITMAP: {
      const CGdiBitmapImage* bitmap = image.gdiBitmap();
      const LongRect source{sourceOrigin.x, sourceOrigin.y, sourceOrigin.x, sourceOrigin.y};
      return bitmap && BlitGdiBitmap(destination, rop, *bitmap, source, false);
    }
    case IMAGE_KIND_DIB: return image.dib() && DrawDibUnscaled(dc_, destination, *image.dib());
    case IMAGE_KIND_CACHED:
      return image.cached() && DrawBanded(*image.cached(), destination, dc_, owner, band_) != 0;
    case IMAGE_KIND_VBM: {
      // Unscaled: as many pixels as the destination is wide and high, from the source origin.
      const CVbmImage* vbm = image.vbm();
      if (!vbm) return false;
      const LongRect inclusive{destination.left, destination.top, SaturateSub(destination.right, 1),
                               SaturateSub(destination.bottom, 1)};
      const LongRect source{
          sourceOrigin.x, sourceOrigin.y,
          SaturateAdd(sourceOrigin.x, SaturateSub(destination.right, destination.left)),
          SaturateAdd(sourceOrigin.y, SaturateSub(destination.bottom, destination.top))};
      if (IsMetafile() && IsTransparentMono(*vbm) && rop == SRCCOPY)
        return StretchTransparentMono(dc_, inclusive, *vbm, source);
      return TransferVbm(inclusive, rop, *vbm, source);
    }
    default: return false;
  }
}

bool CGdiDevice::StretchImage(const LongRect& destination, uint32_t rop, const CImageRef& image,
                              const LongRect& sourceRect) {
  if (!state_) return false;
  SelectGdiState(false, false, false);
  switch (image.kind()) {
    case IMAGE_KIND_GDIBITMAP: {
      const CGdiBitmapImage* bitmap = image.gdiBitmap();
      return bitmap && BlitGdiBitmap(destination, rop, *bitmap, sourceRect, true);
    }
    case IMAGE_KIND_DIB:
      return image.dib() && StretchDib(dc_, destination, *image.dib(), sourceRect, rop);
    case IMAGE_KIND_CACHED: {
      CCachedImage* cached = image.cached();
      if (!cached) return false;
      if (!IsMetafile())
        return DrawImageBanded(*cached, destination, sourceRect, dc_, owner, band_) != 0;
      const auto dib = cached->ToDibImage(&sourceRect);
      const LongRect whole{0, 0, dib ? dib->width() : 0, dib ? dib->height() : 0};
      return dib && StretchDib(dc_, destination, *dib, whole, SRCCOPY);
    }
    case IMAGE_KIND_VBM: {
      const CVbmImage* vbm = image.vbm();
      if (!vbm) return false;
      if (!IsMetafile()) return TransferVbm(destination, rop, *vbm, sourceRect);
      if (IsTransparentMono(*vbm) && rop == SRCCOPY)
        return StretchTransparentMono(dc_, destination, *vbm, sourceRect);
      const auto dib = vbm->ToDibImage();
      return dib && StretchDib(dc_, destination, *dib, sourceRect, rop);
    }
    default: return false;
  }
}

}  // namespace crv
