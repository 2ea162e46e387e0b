// Contour tracing of strip bitmaps: the boundary of every connected area that is not of the
// background colour becomes an outline polygon handed to a callback with its colour, the area is
// marked done in a one-bit mask, and the tracer goes on inside it for islands of other colours. A
// second entry traces only the area found nearest to a point.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "color/color_record.h"
#include "geometry/point_array.h"
#include "geometry/point_rect.h"
#include "image/strip/vbm.h"

namespace crv {

// Receives an outline (none for the call that names the first colour inside an area) with two
// colours; false stops the whole trace.
using ContourCallback = std::function<bool(std::span<const LongPoint> outline,
                                           const ColorRecord& colorA, const ColorRecord& colorB)>;

// Eight (dx, dy) steps, y growing downward; the next index turns on in the table's sense.
using DirectionTable = std::array<LongPoint, 8>;
inline constexpr DirectionTable kClockwiseDirections = {
    {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};
inline constexpr DirectionTable kCounterClockwiseDirections = {
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}}};

// How deep islands inside islands are followed; deeper ones are marked with their surroundings.
inline constexpr int kMaxInnerTraceDepth = 64;

// The process-wide pixel access of the tracer: one image and its mask at a time. Mask
// coordinates count from the traced rectangle's top left.
// False when a state is open already; a mask is made only when both sizes are non-zero.
[[nodiscard]] bool OpenVbmPixelAccess(const Vbm* image, int32_t maskWidth, int32_t maskHeight);
void CloseVbmPixelAccess(const Vbm* image);
// The pixel's colour, -1 without an open state or outside the image.
int32_t ReadAccessPixel(int32_t x, int32_t y);
// The mask's raw bit, 0xFFFF without an open state or mask, or outside it.
uint16_t ReadAccessMask(int32_t x, int32_t y);
uint16_t WriteAccessMask(int32_t x, int32_t y, uint16_t bit);

class CContourTracer {
 public:
  CContourTracer() = default;
  CContourTracer(const CContourTracer&) = delete;
  CContourTracer& operator=(const CContourTracer&) = delete;
  ~CContourTracer() { Done(); }

  // The rectangle (inclusive) is cut to the image. Coarse steps apply only without the mask.
  // False when the pixel access cannot be opened: every trace then fails.
  bool Init(const Vbm* image, ContourCallback callback, const ColorRecord& areaColor,
            const ColorRecord& backgroundColor, const LongRect& rect, int16_t step, bool clockwise,
            bool useMask);
  void Done();
  // -1 after a failure, else whether tracing may go on (0 when the callback stopped it).
  int16_t ScanRect();
  int16_t TraceFrom(const LongPoint& point);

 private:
  bool Inside(int32_t x, int32_t y) const;
  uint32_t Color(int32_t x, int32_t y);
  bool Unvisited(int32_t x, int32_t y);
  void Mark(int32_t x, int32_t y);
  bool Marked(int32_t x, int32_t y);
  bool Isolated(int32_t x, int32_t y, uint32_t color);
  bool AllNeighboursHave(int32_t x, int32_t y, uint32_t color);
  bool HasNeighbourOf(int32_t x, int32_t y, uint32_t color);
  LongPoint Step(LongPoint p, int direction) const;
  // The boundary of the area of the area colour through `start`, searching first in `direction`;
  // it ends early, with the points it has, when the outline cannot grow.
  void FollowBoundary(LongPoint start, int direction, PointArray& outline);
  void FollowCoarseBoundary(LongPoint start, int direction, PointArray& outline);
  void Follow(LongPoint start, int direction, PointArray& outline);
  void TraceArea(LongPoint start, int direction, int depth);
  // The inclusive rows of the outline's interior, row by row from the top, left to right.
  struct Span {
    int32_t y, left, right;
  };
  std::vector<Span> SpansOf(std::span<const LongPoint> outline);
  void MarkOutline(std::span<const LongPoint> outline);
  void LookInside(const std::vector<Span>& spans, int depth);
  bool FindNearest(LongPoint point, LongPoint& found, int& direction);
  int16_t Result() const { return failed_ ? -1 : (goOn_ ? 1 : 0); }

  const Vbm* image_ = nullptr;
  bool open_ = false;
  bool useMask_ = false;
  bool failed_ = false;
  bool goOn_ = false;
  LongRect rect_{0, 0, -1, -1};
  uint32_t areaColor_ = 0;
  uint32_t backgroundColor_ = 0;
  int16_t step_ = 0;
  bool clockwise_ = true;
  const DirectionTable* directions_ = &kClockwiseDirections;
  ContourCallback callback_;
  ColorRecord colorA_{};
  ColorRecord colorB_{};
};

}  // namespace crv
