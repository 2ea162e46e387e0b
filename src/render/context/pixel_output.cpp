// Pixel and image output of the context: transfers of images, of another context's pixels and
// of raster operations into a rectangle, single pixels, and the bitmaps made for offscreen
// drawing. Under a software clip every transfer is cut into its visible pieces, and each piece
// is drawn by the device operation of its own kind.

#include "base/arithmetic.h"
#include "crvrendr/gdi.h"
#include "device/device_caps.h"
#include "image/image_ref.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

constexpr uint32_t kSourceCopy = 0x00CC0020;  // SRCCOPY

// Plotters cannot transfer pixels.
constexpr int16_t kPlotterKind = 0;

}  // namespace

LongRect StretchedSourcePiece(const LongRect& destination, const LongRect& source,
                              const LongRect& piece) {
  const double destWidth = double(destination.right) - destination.left;
  const double destHeight = double(destination.bottom) - destination.top;
  if (destWidth == 0 || destHeight == 0) return kEmptyLongRect;
  const double kx = (double(source.right) - source.left) / destWidth;
  const double ky = (double(source.bottom) - source.top) / destHeight;
  const auto scaled = [](double k, double span) { return Saturate<int32_t>(k * span); };
  const int32_t left = SaturateAdd(source.left, scaled(kx, double(piece.left) - destination.left));
  const int32_t top = SaturateAdd(source.top, scaled(ky, double(piece.top) - destination.top));
  return {left, top, SaturateAdd(left, scaled(kx, double(piece.right) - piece.left)),
          SaturateAdd(top, scaled(ky, double(piece.bottom) - piece.top))};
}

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
  destination.right = WrapAdd(destination.right, 1);
  destination.bottom = WrapAdd(destination.bottom, 1);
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
                              if (handed || pixel.x < visible.left || pixel.x > visible.right ||
                                  pixel.y < visible.top || pixel.y > visible.bottom)
                                return true;
                              handed = true;
                              return piece({pixel.x, pixel.y, pixel.x, pixel.y},
                                           {WrapAdd(from.x, WrapSub(pixel.x, visible.left)),
                                            WrapAdd(from.y, WrapSub(pixel.y, visible.top))});
                            });
}

bool CRenderContext::BlitImage(const LongRect& rect, uint32_t rop, const CImageRef& image,
                               const LongPoint* source) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
  const LongPoint origin = source ? *source : LongPoint{0, 0};
  if (!scanConverter) return device->DrawImage(destination, rop, image, origin);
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
  return SoftwareTransfer(destination, {sourceRect.left, sourceRect.top}, rop, true,
                          [&](const LongRect& piece, LongPoint) {
                            return target.StretchImage(
                                piece, rop, image,
                                StretchedSourcePiece(software.destRect, software.srcRect, piece));
                          });
}

bool CRenderContext::StretchBlitFrom(const LongRect& rect, uint32_t rop, CRenderContext& source,
                                     const LongRect& sourceRect) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
  LongRect mapped = sourceRect;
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
        return target.StretchBlt(piece, rop, sourceDevice,
                                 StretchedSourcePiece(software.destRect, software.srcRect, piece));
      });
}

// Under a software clip each visible piece gets the raster operation with the fill; there is
// no source to copy from.
bool CRenderContext::PatBlt(const LongRect& rect, uint32_t rop) {
  if (renderFlags & RF_BOUNDS) SetBounds(rect);
  if (!CanTransfer()) return true;
  const LongRect destination = MapTransferRect(rect);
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
                           target.SetPixel(mapped, color);
                           return true;
                         });
  return true;
}

ColorRecord CRenderContext::GetPixel(const LongPoint& point) {
  if (!device) return kWhiteColor;
  LongPoint mapped = point;
  if (!(renderFlags & RF_DEVICE_COORDS)) MapPointToDevice(mapped, transforms);
  return device->GetPixel(mapped);
}

HBITMAP CRenderContext::CreateBitmap(int32_t width, int32_t height, uint16_t planes,
                                     uint16_t bitsPerPixel, const void* bits) {
  return ::CreateBitmap(Wrap<int16_t>(width), Wrap<int16_t>(height), planes, bitsPerPixel, bits);
}

HBITMAP CRenderContext::CreateCompatibleBitmap(const CRenderContext* reference, int32_t width,
                                               int32_t height) {
  if (!device || !reference) return nullptr;
  return device->CreateCompatibleBitmap(reference->device.get(), width, height);
}

}  // namespace crv
