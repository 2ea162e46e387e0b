// The software scan converter as the rendering context drives it: when a device cannot clip to
// a path, the context clips every later drawing through one of these until the clip is reset,
// and in occlusion mode it paints front to back with it. The converter itself (regions, edge
// tables, row scans) implements `ScanConverter`; the context keeps it in a
// `CDeviceScanConverter` with the clip nesting it manages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "device/output_device.h"
#include "geometry/poly_polygon.h"

namespace crv {

class CImageRef;

// Modes of `ScanConverter::SetMode`.
inline constexpr uint16_t kScanClipMode = 0x03;
inline constexpr uint16_t kScanOcclusionMode = 0x30;
inline constexpr uint16_t kScanKeptModeBits = 0x40;
// `CombineClipNodes` type of an intersection.
inline constexpr uint16_t kClipIntersect = 1;
inline constexpr int16_t kNoClipNode = -1;

class ScanConverter {
 public:
  virtual ~ScanConverter() = default;

  virtual uint16_t Mode() const = 0;
  virtual void SetMode(uint16_t mode) = 0;
  // Paints the polygons through the clip with the device's current attributes; `metafile` is the
  // device's DCAPS_VECTOR bit.
  [[nodiscard]] virtual bool FillPolyPolygon(bool metafile, const CLineStyle* lineStyle,
                                             const CFill* fill, const CPolyPolygon& polygons) = 0;
  [[nodiscard]] virtual bool DrawPolyline(const CLineStyle* lineStyle,
                                          std::span<const LongPoint> points) = 0;
  // A clip region of the polygons under the rule; its node, or kNoClipNode.
  virtual int16_t AddClipPolyPolygon(const CPolyPolygon& polygons, uint16_t rule) = 0;
  // Makes `node` the clip root and answers the previous one.
  virtual int16_t SetClipRoot(int16_t node) = 0;
  virtual int16_t CombineClipNodes(int16_t first, int16_t second, uint16_t type) = 0;

  // One visible piece of a transfer: its destination (inclusive) and its source origin.
  using TransferPiece = std::function<bool(const LongRect& destination, LongPoint source)>;
  // Cuts the transfer of the rectangle (`width` by `height` pixels at x, y; source origin
  // `source`) into its visible pieces and hands each to `piece`; `stretch` cuts a stretched
  // transfer, whose pieces carry no source.
  [[nodiscard]] virtual bool Transfer(int32_t x, int32_t y, int32_t width, int32_t height,
                                      LongPoint source, uint32_t rop, bool stretch,
                                      TransferPiece piece) = 0;
};

// Makes the converter that draws on a device; null when it cannot be made.
using ScanConverterFactory = std::unique_ptr<ScanConverter> (*)(COutputDevice& device);
void SetScanConverterFactory(ScanConverterFactory factory);
std::unique_ptr<ScanConverter> MakeScanConverter(COutputDevice& device);

// The context's software clip: the converter and the clips in force.
struct CDeviceScanConverter {
  std::unique_ptr<ScanConverter> converter;
  COutputDevice* device = nullptr;
  // Clip paths in force.
  uint16_t useCount = 0;
  // The clip roots that the inner clips replaced, innermost last.
  std::vector<int16_t> clipStack;
  // The current stretched transfer: its source, an image or a device, and its rectangles.
  bool sourceIsImage = false;
  const void* source = nullptr;
  LongRect destRect;
  LongRect srcRect;

  [[nodiscard]] bool PushClip(int16_t node);
  // kNoClipNode when the stack is empty.
  int16_t PopClip();
};

}  // namespace crv
