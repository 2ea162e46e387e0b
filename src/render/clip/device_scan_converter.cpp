#include "render/clip/device_scan_converter.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "base/engine_settings.h"
#include "geometry/elements/element_list.h"
#include "paint/cosmetic_dashes.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// The raster operation that the pieces of a pattern transfer have always been given.
constexpr uint32_t kPatternRop = 0x00CC0020;

LongRect Destination(int32_t x, int32_t y, int32_t widthLess1, int32_t heightLess1) {
  return {x, y, WrapAdd(x, widthLess1), WrapAdd(y, heightLess1)};
}

}  // namespace

CDeviceClipConverter::CDeviceClipConverter(COutputDevice& device, bool allowVerticalScans)
    : CScanConverter(device.caps, allowVerticalScans), device_(device) {}

bool CDeviceClipConverter::FillPolyPolygon(bool, const CLineStyle* lineStyle, const CFill* fill,
                                           const CPolyPolygon& polygons) {
  const std::vector<std::span<const LongPoint>> subs(polygons.subpolygons.begin(),
                                                     polygons.subpolygons.end());
  return CScanConverter::FillPolyPolygon(subs, nullptr, fill, lineStyle);
}

bool CDeviceClipConverter::DrawPolyline(const CLineStyle* lineStyle,
                                        std::span<const LongPoint> points) {
  return CScanConverter::DrawPolyline(points, nullptr, lineStyle);
}

void CDeviceClipConverter::SetOutputLineStyle(const CLineStyle* lineStyle) {
  device_.lineStyle = lineStyle;
  // A stepper counts its pixels against the page's budget when it is done with.
  if (dashes_ && device_.owner) {
    std::optional<int64_t>& pageLeft = device_.owner->Context().dashStepsLeftToDraw;
    if (pageLeft) *pageLeft -= dashes_->work;
  }
  dashes_.reset();
  if (!lineStyle || lineStyle->kind != LS_PEN) return;
  // A pen of a dash style the device has no pen for would come out solid in the device's pen;
  // one it has a dashed pen for would start its dashes afresh on every visible piece, most of
  // them too short to show a gap, and come out solid too. Only a solid pen of its own is left to
  // the device.
  const LineDescription line = lineStyle->Describe();
  if ((device_.SelectAttributes(nullptr, lineStyle, false) & kDeviceDrawsLine) &&
      CosmeticDashPatterns(line.dash).empty())
    return;
  dashColor_ = line.color;
  DashStepper& stepper = dashes_.emplace();
  InitDashStepper(stepper, &device_, &dashColor_, CosmeticDashPatterns(line.dash));
  if (!device_.owner) return;
  if (const std::optional<int64_t>& pageLeft = device_.owner->Context().dashStepsLeftToDraw)
    stepper.workLimit = std::clamp<int64_t>(*pageLeft, 0, kMaxDashStepperWork);
}

bool CDeviceClipConverter::OutputPolyline(std::span<const LongPoint> points, bool closed) {
  if (!dashes_) {
    (void)device_.DrawPolyline(points, closed);
    return true;
  }
  CElementList piece;
  piece.elements.push_back(
      InitPointElement(GraphicElementKind::Polyline, points, closed, kCubicSegmentPoints, 0));
  return WalkElementListOutline(
      [&](int32_t start, int32_t end, int32_t other, RunAxis axis) {
        return DashRunCallback(*dashes_, start, end, other, axis);
      },
      piece);
}

bool CDeviceClipConverter::OutputImageRect(int32_t x, int32_t y, int32_t widthLess1,
                                           int32_t heightLess1, int32_t sourceX, int32_t sourceY,
                                           uint32_t) {
  // Only a transfer has a source for its pieces.
  if (!transferPiece_) return false;
  return transferPiece_(Destination(x, y, widthLess1, heightLess1), {sourceX, sourceY});
}

bool CDeviceClipConverter::OutputStretchRect(int32_t x, int32_t y, int32_t widthLess1,
                                             int32_t heightLess1, int32_t sourceX, int32_t sourceY,
                                             uint32_t rop) {
  // The transfer's piece does the stretching.
  return OutputImageRect(x, y, widthLess1, heightLess1, sourceX, sourceY, rop);
}

bool CDeviceClipConverter::Transfer(int32_t x, int32_t y, int32_t width, int32_t height,
                                    LongPoint source, uint32_t rop, bool stretch,
                                    TransferPiece piece) {
  transferPiece_ = std::move(piece);
  const bool ok = BlitRect(x, y, width, height, source.x, source.y, rop, stretch);
  transferPiece_ = nullptr;
  return ok;
}

bool CDeviceClipConverter::OutputPatternRect(int32_t x, int32_t y, int32_t widthLess1,
                                             int32_t heightLess1) {
  return device_.PatBlt(Destination(x, y, widthLess1, heightLess1), kPatternRop);
}

bool CDeviceClipConverter::OutputFillRect(const LongRect& rect) {
  CElementList list;
  list.elements.push_back(InitRectElement(GraphicElementKind::Rect, rect));
  (void)device_.DrawPolyPolygon(list);
  return true;
}

std::optional<LongRect> CDeviceClipConverter::VisibleArea() const {
  // Lines the device cannot show are not scanned: a shape far beyond a metafile's record space
  // costs nothing.
  const LongRect shown = device_.GetClipBox();
  if (!device_.owner) return shown;
  // Nothing in common gives the empty rectangle, over which a scan visits no line.
  LongRect visible;
  (void)IntersectLongRect(device_.owner->GetDeviceClipRect(), shown, visible);
  return visible;
}

std::unique_ptr<ScanConverter> MakeDeviceClipConverter(COutputDevice& device) {
  return std::make_unique<CDeviceClipConverter>(device, Settings().allowVerticalScans != 0);
}

}  // namespace crv
