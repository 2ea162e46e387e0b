// Clipping to arbitrary paths in software, for devices that cannot clip to them. The clip is a
// tree of registered regions; every drawing request is scanned with the regions (and, in
// occlusion mode, the shapes drawn before it) that overlap it, and only its visible parts reach
// the output operations: fills as polygons or rectangles, outlines and plotter strokes as
// polylines, bitmaps piece by piece. A subclass says where the output goes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device/device_caps.h"
#include "geometry/point_rect.h"
#include "geometry/poly_polygon.h"
#include "paint/fill.h"
#include "paint/line_style.h"
#include "render/clip/region_scan.h"
#include "render/clip/region_store.h"
#include "render/clip/scan_output.h"

namespace crv {

// Bits of `SetMode`.
inline constexpr uint16_t kScanPolygonOutput = 0x01;
inline constexpr uint16_t kScanClipOnlyDefault = 0x02;
inline constexpr uint16_t kScanPretestMask = 0x0C;
inline constexpr uint16_t kScanRegisterMask = 0x30;
inline constexpr uint16_t kScanNoPolygons = 0x40;

// `CombineClipNodes` types.
enum class ClipCombine : uint16_t {
  Intersect = 1,
  Union = 2,
  ExclusiveOr = 3,
  Subtract = 4,  // left minus right
  Copy = 5,      // a copy of the left node
};

class CScanConverter : public ScanOutputSink {
 public:
  static constexpr size_t kMaxClipNodes = 10900;

  explicit CScanConverter(const DeviceCaps& caps, bool allowVerticalScans = false);

  bool lastFailed() const { return lastFailed_; }

  // The previous bits 0-5.
  uint16_t SetMode(uint16_t mode);
  uint16_t GetMode() const;
  // Whether a request was found uncut and left to the caller; clears it.
  bool TakeUncutFlag();

  // A leaf for the region, or -1. `fillRule` 1 is alternate; bounds come from the points when
  // not given.
  int16_t AddClipPolyPolygon(std::span<const std::span<const LongPoint>> subPolygons,
                             uint16_t fillRule, const LongRect* bounds = nullptr);
  int16_t AddClipPolyPolygon(const CPolyPolygon& polygons, uint16_t fillRule);
  // A new node, or -1.
  int16_t CombineClipNodes(int16_t left, int16_t right, uint16_t type);
  // The previous root; -1 clears the clip.
  int16_t SetClipRoot(int16_t node);
  int16_t clipRoot() const { return clipRoot_; }
  std::span<const ClipNode> clipNodes() const { return nodes_; }

  [[nodiscard]] bool FillPolyPolygon(std::span<const std::span<const LongPoint>> subPolygons,
                                     const LongRect* bounds, const CFill* fill,
                                     const CLineStyle* lineStyle);
  [[nodiscard]] bool DrawPolyline(std::span<const LongPoint> points, const LongRect* bounds,
                                  const CLineStyle* lineStyle);
  [[nodiscard]] bool BlitRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                              int32_t sourceY, uint32_t rop, bool stretch);
  [[nodiscard]] bool FillPolygon(std::span<const LongPoint> points, const CFill* fill,
                                 const CLineStyle* lineStyle);
  [[nodiscard]] bool FillRectangle(const LongRect& rect, const CFill* fill);

 protected:
  virtual void SetOutputFill(const CFill* fill) = 0;
  // The device pixels that can show anything, when the output knows them: scans skip the lines
  // and pixels beyond, so a request from a damaged file as large as the coordinate range costs
  // no more than what is visible of it.
  virtual std::optional<LongRect> VisibleArea() const { return std::nullopt; }
  virtual void SetOutputLineStyle(const CLineStyle* lineStyle) = 0;

 private:
  bool Fail(bool ok) {
    lastFailed_ = !ok;
    return ok;
  }
  RequestSettings Settings(bool wholeRequest) const;
  ScanParameters Scan(uint16_t flags) const;
  // The pre-test: true when the request was handled whole (uncut).
  bool Pretest(const PreparedRequest& request, uint16_t flags, bool& handled);
  bool RunScan(const PreparedRequest& request, const ScanParameters& parameters,
               const ScanOutputSettings& output, bool& drew);
  // Each segment on its own, as segment `firstIndex` + i of the request.
  bool ClipSegments(const PreparedRequest& request, std::span<const LongPoint> points, bool closed,
                    uint16_t flags, size_t firstIndex, bool& drew);
  bool Finish(PreparedRequest request, bool keep);
  bool KeepsRequest(bool fillDrew, bool outlineDrew) const;

  bool lastFailed_ = false;
  bool uncut_ = false;
  uint16_t deviceKind_ = 0;
  DeviceMetrics metrics_;
  bool allowVerticalScans_;
  bool polygonOutput_ = true;
  bool clipOnlyDefault_ = false;
  uint16_t pretest_ = 0;
  uint16_t registerMode_ = 32;
  bool noPolygons_ = false;
  int16_t clipRoot_ = kNoClipRoot;
  CRegionStore store_;
  ClipNodeTable nodes_;
};

}  // namespace crv
