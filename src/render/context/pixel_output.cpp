// Pixel and image output of the context: transfers of images, of another context's pixels and
// of raster operations into a rectangle, single pixels, and the bitmaps made for offscreen
// drawing. Under a software clip every transfer is cut into its visible pieces, and each piece
// is drawn by the device operation of its own kind.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/arithmetic.h"
#include "crvrendr/gdi.h"
#include "device/device_caps.h"
#include "image/image_ref.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// A transfer records the caller's rectangle if bounds are wanted, returns true if it cannot draw,
// maps the rectangle to the device and then goes one of two ways. With no scanConverter, the
// device gets the whole rectangle in one call. With one, as between BeginOcclusion and
// EndOcclusion, the source is noted in scanConverter and SoftwareTransfer calls a lambda back with
// the visible pieces. Stretches find a piece's source from the whole destination and source
// rectangles, through DrawStretchedPiece and SplitStretchAxis. Destination rectangles include
// their right and bottom edges until SoftwareTransfer or SplitStretchAxis needs them exclusive.
constexpr uint32_t kSourceCopy = 0x00CC0020;  // SRCCOPY

// Plotters cannot transfer pixels.
constexpr int16_t kPlotterKind = 0;

}  // namespace

// Pairs the part [pieceLow, pieceHigh) of one axis with the source pixels it shows when [low,
// high) is stretched from sourceLow..sourceHigh. At most three spans come back, in destination
// order and with exclusive high ends. Working from the whole stretch keeps its scale and phase in
// a clipped piece.
std::vector<StretchSpan> SplitStretchAxis(int64_t low, int64_t high, int64_t sourceLow,
                                          int64_t sourceHigh, int64_t pieceLow, int64_t pieceHigh) {
  std::vector<StretchSpan> spans;
  // An empty destination would divide by zero below, and an empty piece has no last pixel to look
  // up.
  if (high <= low || pieceHigh <= pieceLow) return spans;
  // Source pixels a destination pixel.
  const long double k = static_cast<long double>(sourceHigh - sourceLow) / (high - low);
  const auto at = [&](int64_t t) { return sourceLow + k * static_cast<long double>(t - low); };
  // The clamp comes before the cast because converting a floating value beyond the range of
  // int64_t is undefined.
  const auto whole = [](long double v) {
    return Saturate<int32_t>(static_cast<int64_t>(std::clamp<long double>(v, -4e18L, 4e18L)));
  };
  const auto span = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
    spans.push_back({whole(a), whole(b), whole(c), whole(d)});
  };
  if (k <= 0 || k >= 1) {
    // Each destination pixel shows one source pixel or more: the piece's share, rounded.
    const auto a = static_cast<int64_t>(std::llround(at(pieceLow)));
    const auto b = static_cast<int64_t>(std::llround(at(pieceHigh)));
    // Destination 0..4 from source 0..8 has k = 2, so the piece 1..3 reads 2..6. A mirrored source
    // 8..0 has k = -2 and the same piece reads 6..2, the descending ends keeping the mirroring;
    // that is why the minimum of one source pixel applies only to positive k.
    span(pieceLow, pieceHigh, a, k > 0 ? std::max(b, a + 1) : b);
    return spans;
  }
  // Magnified: a destination pixel shows the source pixel under its centre, so source pixel c
  // covers the destination from `begins(c)` to `begins(c + 1)`.
  const auto shows = [&](int64_t t) { return static_cast<int64_t>(std::floor(at(t) + k / 2)); };
  // The inverse of `shows`: the first destination pixel whose centre falls in source pixel c. For
  // destination 0..16 from source 0..4, k is 0.25 and begins(1) = ceil(4 - 0.5) = 4, while
  // shows(3) = 0 and shows(4) = 1.
  const auto begins = [&](int64_t c) {
    return static_cast<int64_t>(
        std::ceil(low + static_cast<long double>(c - sourceLow) / k - 0.5L));
  };
  const int64_t first = shows(pieceLow), last = shows(pieceHigh - 1);
  // A piece inside one magnified source pixel is a single colour, so that pixel alone is stretched
  // over it.
  if (first == last) {
    span(pieceLow, pieceHigh, first, first + 1);
    return spans;
  }
  // A part of the first source pixel, the whole ones, and a part of the last.
  int64_t from = pieceLow, bodyFirst = first;
  // Source bounds are whole numbers, so a source pixel cut by the piece's edge cannot join the
  // stretch of the uncut ones without shifting them. With destination 0..16 from source 0..4, the
  // piece 2..11 becomes 2..4 from pixel 0, 4..8 from pixel 1 and 8..11 from pixel 2.
  if (pieceLow != begins(first)) {
    from = std::min(begins(first + 1), pieceHigh);
    span(pieceLow, from, first, first + 1);
    bodyFirst = first + 1;
  }
  const bool lastWhole = pieceHigh == begins(last + 1);
  const int64_t bodyEnd = lastWhole ? last + 1 : last;
  // The maximum keeps the last part from starting before the first part's end. In the same stretch
  // the piece 2..7 has no whole pixel: `from` and `to` are both 4, and pixel 1 fills 4..7.
  const int64_t to = lastWhole ? pieceHigh : std::max(begins(last), from);
  if (bodyFirst < bodyEnd && from < to) span(from, to, bodyFirst, bodyEnd);
  if (!lastWhole && to < pieceHigh) span(to, pieceHigh, last, last + 1);
  return spans;
}

// Draws one visible piece of a stretch as the grid of its column and row spans, at most nine
// calls. `destination` and `source` have exclusive far edges, as SoftwareTransfer leaves destRect,
// while `piece` includes its own.
bool DrawStretchedPiece(const LongRect& destination, const LongRect& source, const LongRect& piece,
                        const std::function<bool(const LongRect&, const LongRect&)>& draw) {
  // Widened before adding 1, so that a right edge of INT32_MAX does not overflow.
  const auto columns = SplitStretchAxis(destination.left, destination.right, source.left,
                                        source.right, piece.left, int64_t{piece.right} + 1);
  const auto rows = SplitStretchAxis(destination.top, destination.bottom, source.top, source.bottom,
                                     piece.top, int64_t{piece.bottom} + 1);
  bool drawn = true;
  // `draw` stands before `drawn` in the condition, so a part that fails does not stop the parts
  // after it. Its destination goes back to inclusive edges; its source stays exclusive.
  for (const StretchSpan& row : rows)
    for (const StretchSpan& column : columns)
      drawn = draw({column.low, row.low, SaturateSub(column.high, 1), SaturateSub(row.high, 1)},
                   {column.sourceLow, row.sourceLow, column.sourceHigh, row.sourceHigh}) &&
              drawn;
  return drawn;
}

// Callers treat false as nothing to do and return true, so a context that only measures, or has no
// device, reports success.
bool CRenderContext::CanTransfer() const {
  return (renderFlags & RF_DRAW) && device && device->caps.kind != kPlotterKind &&
         (device->caps.outputCaps & DCAPS_BITBLT);
}

LongRect CRenderContext::MapTransferRect(LongRect rect) {
  if (!(renderFlags & RF_DEVICE_COORDS)) MapRectToDevice(rect, transforms);
  return rect;
}

// The destination's far edges become exclusive for the converter. The converter finds no area in
// a box of one pixel, so such a transfer asks for two pixels square and hands on only the piece
// of the pixel itself.
bool CRenderContext::SoftwareTransfer(LongRect destination, LongPoint source, uint32_t rop,
                                      bool stretch, ScanConverter::TransferPiece piece) {
  // A rectangle from 10 to 19 covers ten pixels: its right edge becomes 20 and its width 10.
  destination.right = WrapAdd(destination.right, 1);
  destination.bottom = WrapAdd(destination.bottom, 1);
  // Must be set before Transfer runs, because the lambdas of DrawImage and StretchBlitFrom read
  // destRect while it calls them back.
  if (stretch) scanConverter->destRect = destination;
  int32_t width = WrapSub(destination.right, destination.left);
  int32_t height = WrapSub(destination.bottom, destination.top);
  ScanConverter& converter = *scanConverter->converter;
  if (width != 1 || height != 1)
    return converter.Transfer(destination.left, destination.top, width, height, source, rop,
                              stretch, std::move(piece));
  const LongPoint pixel{destination.left, destination.top};
  bool handed = false;
  return converter.Transfer(pixel.x, pixel.y, 2, 2, source, rop, stretch,
                            [&](const LongRect& visible, LongPoint from) {
                              // Pieces of the enlarged box that miss the pixel are passed over as
                              // successes. `handed` limits the pixel to one painting: under a mix
                              // such as R2_NOT a second one would undo the first.
                              if (handed || pixel.x < visible.left || pixel.x > visible.right ||
                                  pixel.y < visible.top || pixel.y > visible.bottom)
                                return true;
                              handed = true;
                              // `from` belongs to the piece's top left corner, so it moves by the
                              // pixel's offset within the piece.
                              return piece({pixel.x, pixel.y, pixel.x, pixel.y},
                                           {WrapAdd(from.x, WrapSub(pixel.x, visible.left)),
                                            WrapAdd(from.y, WrapSub(pixel.y, visible.top))});
                            });
}

bool CRenderContext::BlitImage(const LongRect& rect, uint32_t rop, const CImageRef& image,
                               const LongPoint* source) {
  // Bounds take the rectangle as the caller gave it, before mapping, and are recorded even when
  // nothing can be drawn.
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
  const LongPoint origin = source ? *source : LongPoint{0, 0};
  if (!scanConverter) return device->DrawImage(destination, rop, image, origin);
  // Transfer receives only a source point, so the source itself is noted here first.
  // `sourceIsImage` tells which kind of object the untyped pointer refers to.
  scanConverter->sourceIsImage = true;
  scanConverter->source = &image;
  COutputDevice& target = *device;
  return SoftwareTransfer(destination, origin, rop, false,
                          [&](const LongRect& piece, LongPoint from) {
                            return target.DrawImage(piece, rop, image, from);
                          });
}

bool CRenderContext::BlitFrom(const LongRect& rect, uint32_t rop, CRenderContext* source,
                              const LongPoint* sourcePoint) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
  LongPoint origin = sourcePoint ? *sourcePoint : LongPoint{0, 0};
  const COutputDevice* sourceDevice = nullptr;
  if (source) {
    // The source point is in the source context's coordinates, so it goes through that context's
    // transforms, not this one's. With no source, the device gets a null source device.
    MapPointToDevice(origin, source->transforms);
    sourceDevice = source->device.get();
  }
  if (!scanConverter) return device->BitBlt(destination, rop, sourceDevice, &origin);
  scanConverter->sourceIsImage = false;
  scanConverter->source = sourceDevice;
  COutputDevice& target = *device;
  return SoftwareTransfer(destination, origin, rop, false,
                          [&](const LongRect& piece, LongPoint from) {
                            return target.BitBlt(piece, rop, sourceDevice, &from);
                          });
}

bool CRenderContext::DrawImage(const LongRect& rect, uint32_t rop, const CImageRef& image,
                               const LongRect* source) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
  // Right and bottom exclusive, as the devices read a stretched source.
  const LongRect sourceRect =
      source ? *source : LongRect{0, 0, image.GetWidth(), image.GetHeight()};
  device->owner = this;
  device->rop2 = rop2;
  if (!scanConverter) return device->StretchImage(destination, rop, image, sourceRect);
  scanConverter->sourceIsImage = true;
  scanConverter->source = &image;
  scanConverter->srcRect = sourceRect;
  COutputDevice& target = *device;
  CDeviceScanConverter& software = *scanConverter;
  // The point handed to the lambda is unused: it does not account for the scale, so
  // DrawStretchedPiece derives the source from destRect and srcRect instead.
  return SoftwareTransfer(destination, {sourceRect.left, sourceRect.top}, rop, true,
                          [&](const LongRect& piece, LongPoint) {
                            return DrawStretchedPiece(
                                software.destRect, software.srcRect, piece,
                                [&](const LongRect& part, const LongRect& from) {
                                  return target.StretchImage(part, rop, image, from);
                                });
                          });
}

bool CRenderContext::StretchBlitFrom(const LongRect& rect, uint32_t rop, CRenderContext& source,
                                     const LongRect& sourceRect) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
  LongRect mapped = sourceRect;
  // Mapped by the source's transforms before it becomes srcRect, so both rectangles of the stretch
  // are in device pixels when the pieces are split.
  MapRectToDevice(mapped, source.transforms);
  const COutputDevice* sourceDevice = source.device.get();
  device->owner = this;
  device->rop2 = rop2;
  if (!scanConverter) return device->StretchBlt(destination, rop, sourceDevice, mapped);
  scanConverter->sourceIsImage = false;
  scanConverter->source = sourceDevice;
  scanConverter->srcRect = mapped;
  COutputDevice& target = *device;
  CDeviceScanConverter& software = *scanConverter;
  return SoftwareTransfer(
      destination, {mapped.left, mapped.top}, rop, true, [&](const LongRect& piece, LongPoint) {
        return DrawStretchedPiece(software.destRect, software.srcRect, piece,
                                  [&](const LongRect& part, const LongRect& from) {
                                    return target.StretchBlt(part, rop, sourceDevice, from);
                                  });
      });
}

// Under a software clip each visible piece gets the raster operation with the fill; there is
// no source to copy from.
bool CRenderContext::PatBlt(const LongRect& rect, uint32_t rop) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
  // PatBlt takes no brush argument, so the current fill has to be on the device before either way
  // of drawing. The device only borrows it.
  device->fill = fill.get();
  if (!scanConverter) return device->PatBlt(destination, rop);
  scanConverter->sourceIsImage = true;
  scanConverter->source = nullptr;
  COutputDevice& target = *device;
  return SoftwareTransfer(destination, {0, 0}, rop, false, [&](const LongRect& piece, LongPoint) {
    return target.PatBlt(piece, rop);
  });
}

// Under a software clip the pixel is set, in its colour, when it is visible.
bool CRenderContext::SetPixel(const LongPoint& point, const ColorRecord& color) {
  if (renderFlags & RF_BOUNDS) SetBoundsToPoint(point);
  if (!CanTransfer()) return true;
  LongPoint mapped = point;
  if (!(renderFlags & RF_DEVICE_COORDS)) MapPointToDevice(mapped, transforms);
  device->rop2 = rop2;
  if (!scanConverter) {
    device->SetPixel(mapped, color);
    return true;
  }
  scanConverter->sourceIsImage = true;
  scanConverter->source = nullptr;
  COutputDevice& target = *device;
  (void)SoftwareTransfer({mapped.x, mapped.y, mapped.x, mapped.y}, {0, 0}, kSourceCopy, false,
                         [&](const LongRect&, LongPoint) {
                           // The lambda can ignore its piece because a box of one pixel takes
                           // SoftwareTransfer's single pixel branch, which calls it only for the
                           // mapped pixel and at most once.
                           target.SetPixel(mapped, color);
                           return true;
                         });
  return true;
}

// Reads without the CanTransfer test, so it also works while RF_DRAW is off. With no device the
// answer is white.
ColorRecord CRenderContext::GetPixel(const LongPoint& point) {
  if (!device) return kWhiteColor;
  LongPoint mapped = point;
  if (!(renderFlags & RF_DEVICE_COORDS)) MapPointToDevice(mapped, transforms);
  return device->GetPixel(mapped);
}

// Uses nothing of the context. The sizes are narrowed to 16 bits before GDI sees them, and the
// caller owns the bitmap and frees it with DeleteObject.
HBITMAP CRenderContext::CreateBitmap(int32_t width, int32_t height, uint16_t planes,
                                     uint16_t bitsPerPixel, const void* bits) {
  return ::CreateBitmap(Wrap<int16_t>(width), Wrap<int16_t>(height), planes, bitsPerPixel, bits);
}

HBITMAP CRenderContext::CreateCompatibleBitmap(const CRenderContext* reference, int32_t width,
                                               int32_t height) {
  // Only the reference context itself is checked; its device may be null and is passed on as it
  // is.
  if (!device || !reference) return nullptr;
  return device->CreateCompatibleBitmap(reference->device.get(), width, height);
}

}  // namespace crv
