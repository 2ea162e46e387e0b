// Wide lines drawn with an elliptical pen, turned into the filled outlines that paint them. Each
// figure (an open or closed polyline, or a chain of cubic Bezier segments) becomes one or more
// closed polygons, built side by side in an outline buffer and handed to `EmitPolygon`; filled by
// the winding rule they paint the line. Caps, joins with a miter limit and the 43 dash patterns
// follow the pen. The stroker also gathers the bounds of every outline point it makes, which is
// all it does when it does not collect points.
//
// Coordinates are signed 32-bit in the caller's space; angles are tenths of a degree, the
// engine's counter-clockwise convention.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/point_rect.h"
#include "geometry/trig.h"
#include "raster/outline_buffer.h"
#include "raster/stroke_dashes.h"

namespace crv {

enum class StrokeCapStyle : uint8_t { CAP_ROUND = 0, CAP_FLAT = 1, CAP_SQUARE = 2 };
enum class StrokeJoinStyle : uint8_t { JOIN_ROUND = 0, JOIN_BEVEL = 1, JOIN_MITER = 2 };

// The largest turn at a vertex, in tenths, that still gets a miter: 1800 less the miter angle,
// which is 11 degrees when 0 and kept within 10..60 degrees.
AngleTenths MiterThreshold(AngleTenths miterAngle);

// A Bezier segment of up to four points as a polyline in `out`; the number of points. Two points
// or fewer are copied; a cubic whose control points lie on its ends is its chord; three points
// are raised to a cubic; a cubic gives 33 points at equal steps of its parameter.
inline constexpr size_t kFlatSegmentPoints = 33;
size_t FlattenBezierSegment(std::span<LongPoint, kFlatSegmentPoints> out,
                            std::span<const LongPoint> in);

// Dash runs one `Stroke` may step through; past it the stroke fails rather than run for
// minutes on a pattern of tiny dashes along a huge line. Runs are a pen width or more, so the
// count does not grow with the resolution: a metre of dotted hairline at 2400 dots an inch, a
// pen of one dot, takes some 50,000.
inline constexpr int64_t kMaxDashRuns = int64_t{1} << 18;

// The half widths of the pen that `widths` (full x and y widths) make: each rounded up, x at least
// 1, and a y of 0 or less that of x, which makes the pen round. A round pen ignores its angle.
LongPoint PenHalfWidths(LongPoint widths);
inline bool IsRoundPen(LongPoint widths) {
  const LongPoint half = PenHalfWidths(widths);
  return half.x == half.y;
}

class CStroker : public COutlineBuffer {
 public:
  // `widths` are the pen's full x and y widths. Cap and join values of 3 or more become round; a
  // dash index outside 1..43 strokes solid. Without `collect` nothing is emitted and only
  // `bounds` grows.
  CStroker(LongPoint widths, AngleTenths penAngle, uint8_t capStyle, uint8_t joinStyle,
           AngleTenths miterAngle, uint16_t dashIndex, bool collect);

  // Strokes one figure and emits its outline. `points` may be rewritten in place. A closed
  // figure's list ends with a repeat of its first point; `curved` makes it a Bezier chain (a
  // start point, then two control points and an end point per segment). False when a point could
  // not be stored, an emission refused or the dashes went past `kMaxDashRuns`; the buffer is then
  // empty again.
  [[nodiscard]] bool Stroke(std::span<LongPoint> points, bool closed, bool curved);

  // Dashes that lie wholly outside `clip` (the device clip of a drawing) are stepped over without
  // being made; the pattern runs on as though they had been drawn.
  void SetClipRect(const LongRect& clip) { clip_ = clip; }

  // Every outline point made so far, over all figures.
  const LongRect& bounds() const { return bounds_; }

  // Two shortcuts for lines of many dashes, on unless turned off: a cap is remembered by the
  // vector to its neighbour, which is all its shape depends on, since the dashes of a straight
  // line have the same few caps; and its points go into the outline together. Off, every cap is
  // made afresh and its points are added one by one.
  void UseShortcuts(bool use) { shortcuts_ = use; }

  int32_t halfWidthX() const { return halfWidthX_; }
  int32_t halfWidthY() const { return halfWidthY_; }
  AngleTenths penAngle() const { return penAngle_; }
  AngleTenths miterThreshold() const { return miterThreshold_; }
  uint16_t dashIndex() const { return dashIndex_; }

 private:
  using Cap = StrokeCapStyle;
  using Join = StrokeJoinStyle;
  // Round caps and joins step by 15 degrees.
  static constexpr int arcStep = 150;

  bool StrokeFigure(std::span<LongPoint> points, bool closed, bool curved);
  bool StrokePolyline(std::span<LongPoint> points, bool closed, Cap cap);
  bool StrokeDot(LongPoint point, Cap cap);
  bool StrokeBezierChain(std::span<LongPoint> points, bool closed);
  bool StrokeDashedPolyline(std::span<LongPoint> points, bool closed);
  bool StrokeDashedBezierChain(std::span<LongPoint> points, bool closed);
  bool StrokeDashed(std::span<const LongPoint> points);
  bool StrokeDashPiece(Cap cap);
  bool StrokeCurvePiece(std::span<LongPoint> points);

  // The outline points of a cap or an arc, as offsets from the point in hand already turned with
  // the pen, in the order they are added. An arc steps 15 degrees at most 24 times, and may end
  // with its last angle.
  static constexpr size_t kMaxShapePoints = 26;
  struct OutlineShape {
    // The points go to one side, or a flat or square cap's two to one side each.
    struct Run {
      OutlineSide side;
      uint8_t end;
    };
    uint8_t count = 0;
    uint8_t runCount = 0;
    std::array<Run, 2> runs;
    std::array<LongPoint, kMaxShapePoints> offsets;
    // The smallest and largest offsets on each axis.
    LongRect extent = kEmptyLongRect;

    void Add(OutlineSide side, LongPoint offset);
  };
  struct CapShape {
    LongPoint toNeighbour;
    bool isEnd = false;
    Cap cap = Cap::CAP_ROUND;
    bool known = false;
    // A flat end of a dot moves its point one unit in +x.
    bool shiftsDot = false;
    OutlineShape shape;
  };
  static constexpr size_t kRememberedCaps = 8;

  bool AddCap(std::span<const LongPoint> points, size_t index, bool isEnd, Cap cap);
  const CapShape& CapShapeFor(LongPoint toNeighbour, bool isEnd, Cap cap);
  void MakeCapShape(CapShape& cap) const;
  void ArcShape(int from, int to, OutlineSide direction, OutlineShape& shape) const;
  bool AddShape(const OutlineShape& shape);
  bool AddJoin(std::span<const LongPoint> points, size_t vertex, size_t prev, size_t next,
               Join join);
  void JoinOffsetAngles(int m, int o, bool t);
  std::optional<LongPoint> MiterPoint(int m, int o, bool t) const;
  bool AddArc(int from, int to, OutlineSide direction);
  bool AddOutlinePoint(OutlineSide side, LongPoint offset);
  // The same with an offset already turned with the pen.
  bool AddTurnedPoint(OutlineSide side, LongPoint offset);
  bool FinishFigure(bool closeRing);

  void RestartDashes();
  void NextDashRun();
  int64_t DashRunLength(uint32_t bits, bool drawn) const;
  // From the start of the run in hand, passes over the runs that end within `distance`; the
  // distance passed.
  int64_t SkipWholeRuns(int64_t distance);
  std::pair<int64_t, int64_t> VisibleRange(LongPoint start, int dir, int32_t length) const;

  // The pen point at parametric angle a, and a vector turned into the pen's own frame.
  LongPoint Offset(int a) const;
  LongPoint ToPenFrame(LongPoint v) const;
  // An offset in the pen's frame turned back to the figure's.
  LongPoint Turned(LongPoint offset) const;

  Cap capStyle_;
  Join joinStyle_;
  AngleTenths penAngle_;
  AngleTenths miterThreshold_;
  int32_t halfWidthX_;
  int32_t halfWidthY_;
  int32_t maxHalfWidth_;
  bool collect_;
  uint16_t dashIndex_ = 0;
  const StrokeDashPattern* dashPattern_ = nullptr;
  uint16_t dashBits_ = 0;
  // One pass through the pattern, in coordinate units: what a skipped stretch may drop whole.
  int64_t dashPeriod_ = 0;

  // The dash walk.
  size_t dashByte_ = 0;
  uint16_t dashBitsLeft_ = 0;
  uint8_t dashMask_ = 0x80;
  bool dashOn_ = false;
  int64_t dashRun_ = 0;
  int64_t dashRuns_ = 0;
  std::vector<LongPoint> piece_;

  // The vertex in hand.
  int joinAngle1_ = 0;
  int joinAngle2_ = 0;
  LongPoint current_;
  LongPoint toPrev_;
  LongPoint toNext_;

  bool shortcuts_ = true;
  std::array<CapShape, kRememberedCaps> caps_;
  CapShape freshCap_;

  std::optional<LongRect> clip_;
  LongRect bounds_ = kEmptyLongRect;
};

}  // namespace crv
