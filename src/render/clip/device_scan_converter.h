// The software clip of a rendering context: the scan converter whose visible pieces go to the
// context's output device, outlines in a pen the device cannot draw stepped pixel by pixel. A
// transfer hands the pieces it leaves visible to the context's own piece, which knows the
// transfer's source.
#pragma once

#include <cstdint>
#include <optional>

#include "device/dash_stepper.h"
#include "device/output_device.h"
#include "render/clip/scan_converter.h"
#include "render/context/software_clip.h"

namespace crv {

class CDeviceClipConverter final : public CScanConverter, public ScanConverter {
 public:
  // The device is borrowed; its capabilities choose the converter's mode.
  explicit CDeviceClipConverter(COutputDevice& device, bool allowVerticalScans = false);

  // The context's side.
  using CScanConverter::AddClipPolyPolygon;
  using CScanConverter::DrawPolyline;
  using CScanConverter::FillPolyPolygon;
  uint16_t Mode() const override { return GetMode(); }
  void SetMode(uint16_t mode) override { (void)CScanConverter::SetMode(mode); }
  [[nodiscard]] bool FillPolyPolygon(bool metafile, const CLineStyle* lineStyle, const CFill* fill,
                                     const CPolyPolygon& polygons) override;
  [[nodiscard]] bool DrawPolyline(const CLineStyle* lineStyle,
                                  std::span<const LongPoint> points) override;
  int16_t AddClipPolyPolygon(const CPolyPolygon& polygons, uint16_t rule) override {
    return CScanConverter::AddClipPolyPolygon(polygons, rule);
  }
  int16_t SetClipRoot(int16_t node) override { return CScanConverter::SetClipRoot(node); }
  int16_t CombineClipNodes(int16_t first, int16_t second, uint16_t type) override {
    return CScanConverter::CombineClipNodes(first, second, type);
  }
  // Each visible piece of the transfer goes to `piece`.
  [[nodiscard]] bool Transfer(int32_t x, int32_t y, int32_t width, int32_t height, LongPoint source,
                              uint32_t rop, bool stretch, TransferPiece piece) override;

  bool OutputPolyline(std::span<const LongPoint> points, bool closed) override;
  bool OutputImageRect(int32_t x, int32_t y, int32_t widthLess1, int32_t heightLess1,
                       int32_t sourceX, int32_t sourceY, uint32_t rop) override;
  bool OutputStretchRect(int32_t x, int32_t y, int32_t widthLess1, int32_t heightLess1,
                         int32_t sourceX, int32_t sourceY, uint32_t rop) override;
  bool OutputPatternRect(int32_t x, int32_t y, int32_t widthLess1, int32_t heightLess1) override;
  bool OutputFillRect(const LongRect& rect) override;

 protected:
  void SetOutputFill(const CFill* fill) override { device_.fill = fill; }
  void SetOutputLineStyle(const CLineStyle* lineStyle) override;
  // The device clip of the context that drives the device.
  std::optional<LongRect> VisibleArea() const override;

 private:
  COutputDevice& device_;
  // Set only while `Transfer` runs.
  TransferPiece transferPiece_;
  // While a one-pixel pen in a dash style that the device has no pen for is selected: its colour
  // and its dashes, stepped over each visible piece in turn, so that the phase runs on from one
  // piece of the outline to the next as it does along an outline drawn whole.
  ColorRecord dashColor_;
  std::optional<DashStepper> dashes_;
};

// The factory the engine installs: a converter drawing on the context's device, scanning tall
// shapes by columns when the AllowVerticalScans setting asks for it.
std::unique_ptr<ScanConverter> MakeDeviceClipConverter(COutputDevice& device);

}  // namespace crv
