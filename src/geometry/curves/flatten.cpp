#include "geometry/curves/flatten.h"

#include <algorithm>
#include <array>

#include "base/arithmetic.h"
#include "geometry/curves/ellipse_walk.h"
#include "geometry/curves/kernels.h"
#include "geometry/curves/points_to_bezier.h"
#include "geometry/curves/shape_to_bezier.h"
#include "geometry/curves/subdivide.h"

namespace crv {
namespace {

// Appends the points a kernel reports, plainly or merged, and remembers a failed append.
class PointSink {
 public:
  PointSink(PointArray& out, bool keep) : out_(out), keep_(keep) {}

  bool operator()(int32_t x, int32_t y) {
    const LongPoint p{x, y};
    const bool ok = keep_ ? AppendPoints(out_, std::span(&p, 1)) : AppendPointMerged(out_, p);
    failed_ = failed_ || !ok;
    return ok;
  }
  bool failed() const { return failed_; }

 private:
  PointArray& out_;
  bool keep_;
  bool failed_ = false;
};

bool AppendPolyline(PointArray& out, std::span<const LongPoint> points, bool keep) {
  return keep ? AppendPoints(out, points) : AppendPointsMerged(out, points);
}

bool FlattenSegment(PointArray& out, std::span<const LongPoint> segment, bool integer_kernels,
                    bool keep, int32_t tolerance) {
  if (segment.size() < 3) return AppendPolyline(out, segment, keep);
  std::array<LongPoint, 4> cubic;
  if (segment.size() == 3) {
    cubic = QuadraticAsCubic(segment[0], segment[1], segment[2]);
    segment = cubic;
  }
  if (segment.size() > 4)
    return FlattenHighDegreeSegment(out, segment, static_cast<uint32_t>(tolerance));
  if (integer_kernels) {
    PointSink sink(out, keep);
    return FlattenCubic(sink, segment.data()) && !sink.failed();
  }
  return FlattenCubicSegment(out, segment.data(), static_cast<uint32_t>(tolerance));
}

// The appended points reversed in place, so that the polygon runs the other way.
void ReverseFrom(PointArray& out, size_t first) {
  ReversePoints(out.points().subspan(std::min(first, out.size())));
}

bool AppendCorners(PointArray& out, const LongRect& r) {
  const LongPoint corners[] = {{r.left, r.top}, {r.right, r.bottom}, {r.left, r.top}};
  return AppendPoints(out, corners);
}

bool IsFlat(const LongRect& r) { return r.left == r.right || r.top == r.bottom; }

bool FlattenBezierList(PointArray& out, const PointArray& bezier) {
  return FlattenBezier(out, bezier.points(), 3, true, false, 1);
}

}  // namespace

std::array<LongPoint, 4> QuadraticAsCubic(const LongPoint& p0, const LongPoint& p1,
                                          const LongPoint& p2) {
  const auto toward = [&](const LongPoint& to) {
    return LongPoint{Wrap<int32_t>(p1.x + (int64_t{to.x} - p1.x) / 3),
                     Wrap<int32_t>(p1.y + (int64_t{to.y} - p1.y) / 3)};
  };
  return {p0, toward(p0), toward(p2), p2};
}

bool FlattenBezier(PointArray& out, std::span<const LongPoint> p, uint16_t segment_points,
                   bool integer_kernels, bool keep_points, int32_t tolerance) {
  const size_t n = p.size();
  if (n == 0) return true;
  const bool closed = p[0] == p[n - 1];
  integer_kernels = integer_kernels || keep_points;
  const size_t d = segment_points >= 1 && segment_points <= 10 ? segment_points : 3;
  if (d == 1 || n == 1) return AppendPolyline(out, p, keep_points);
  bool ok = true;
  size_t last_start = 0;
  for (size_t i = 0; ok && i + 1 < n; i += d) {
    last_start = i;
    ok = FlattenSegment(out, p.subspan(i, std::min(d + 1, n - i)), integer_kernels, keep_points,
                        tolerance);
  }
  // A closed figure that collapsed stays a polygon.
  while (ok && closed && out.size() < 3) ok = AppendPoints(out, p.subspan(last_start, 1));
  return ok;
}

bool FlattenArc(PointArray& out, const LongRect& rect, const LongPoint& start, const LongPoint& end,
                bool pie, bool close, bool clockwise) {
  const LongRect r = NormalizedRect(rect);
  const size_t first = out.size();
  const LongPoint& s = clockwise ? end : start;
  const LongPoint& e = clockwise ? start : end;
  bool ok;
  if (IsFlat(r)) {
    const LongPoint corners[] = {{r.left, r.top}, {r.right, r.bottom}};
    ok = AppendPointsMerged(out, corners);
  } else {
    PointArray bezier;
    ok = ArcToBezier(bezier, r, s, e, pie, close, false) && FlattenBezierList(out, bezier);
  }
  if (ok && clockwise) ReverseFrom(out, first);
  return ok;
}

bool FlattenBSpline(PointArray& out, std::span<const LongPoint> controls, bool integer_kernels,
                    bool keep_points, uint16_t subtype) {
  if (integer_kernels) {
    if (controls.size() == 1) return AppendPoints(out, controls);
    PointSink sink(out, true);
    return FlattenQuadraticSpline(sink, controls) && !sink.failed();
  }
  PointArray bezier;
  bool ok;
  switch (subtype) {
    case 1: ok = SplineToBezierEnds(bezier, controls, SplineEndMode::StartOnFirst); break;
    case 2: ok = SplineToBezierEnds(bezier, controls, SplineEndMode::EndOnLast); break;
    case 3: ok = SplineToBezierEnds(bezier, controls, SplineEndMode::BothFree); break;
    default: ok = SplineToBezier(bezier, controls); break;
  }
  return ok && FlattenBezier(out, bezier.points(), 3, integer_kernels, keep_points, 1);
}

bool FlattenEllipse(PointArray& out, const LongRect& rect, bool integer_kernels, bool keep_points) {
  const LongRect r = NormalizedRect(rect);
  if (IsFlat(r)) return AppendCorners(out, r);
  const int64_t width = int64_t{r.right} - r.left, height = int64_t{r.bottom} - r.top;
  if (integer_kernels || width > kLargestWalkedEllipse || height > kLargestWalkedEllipse) {
    PointArray bezier;
    return EllipseToBezier(bezier, r) && FlattenBezierList(out, bezier);
  }
  // The walk works in 16-bit coordinates: it traces the ellipse about the origin.
  const LongPoint centre{Wrap<int32_t>(r.left + width / 2), Wrap<int32_t>(r.top + height / 2)};
  const LongRect moved{WrapSub(r.left, centre.x), WrapSub(r.top, centre.y),
                       WrapSub(r.right, centre.x), WrapSub(r.bottom, centre.y)};
  const size_t first = out.size();
  PointSink sink(out, keep_points);
  const bool ok =
      EllipseArcPoints(sink, moved, nullptr, nullptr, kEllipseWalkFlag) && !sink.failed();
  for (LongPoint& p : out.points().subspan(first))
    p = {WrapAdd(p.x, centre.x), WrapAdd(p.y, centre.y)};
  return ok;
}

bool FlattenCurve(PointArray& out, std::span<const LongPoint> p, uint16_t subtype) {
  const size_t n = p.size();
  if (n < 3) return AppendPointsMerged(out, p);
  const bool closed = n > 3 && p[0] == p[n - 1];
  // Subtypes 1 to 3 say which ends are context only; any other draws the curve whole.
  const bool whole = subtype < 1 || subtype > 3;
  std::vector<LongPoint> wrapped;
  if (whole && closed) {
    wrapped.reserve(n + 2);
    wrapped.push_back(p[n - 2]);
    wrapped.insert(wrapped.end(), p.begin(), p.end());
    wrapped.push_back(p[1]);
    p = wrapped;
  }
  // The pieces the kernel draws: from the first point and on to the last one, or not.
  const bool first = subtype == 1 || (whole && !closed);
  const bool last = subtype == 2 || (whole && !closed);
  // The kernels take every piece at the same number of points, whatever its size: a curve of
  // more pieces than an array holds at that rate goes through its Bezier form instead, each
  // piece cut only as often as the tolerance of a unit needs, and so draws whole rather than not
  // at all.
  // Appending point by point reaches at most the limit less the slack of each growth.
  const size_t pieces = p.size() - 3 + first + last;
  if (out.size() + kCurvePointsPerPiece * pieces + 1 > kMaxPointCount - kPointGrowthSlack) {
    PointArray bezier;
    return CurvePiecesToBezier(bezier, p, first, last) &&
           FlattenBezier(out, bezier.points(), 3, false, false, 1);
  }
  PointSink sink(out, true);
  const bool ok = whole ? FlattenCurveKernel(sink, p, closed)
                        : FlattenCurveKernelEnds(sink, p,
                                                 first  ? 1
                                                 : last ? 2
                                                        : 0);
  return ok && !sink.failed();
}

bool FlattenRect(PointArray& out, const LongRect& r) {
  const LongPoint corners[] = {
      {r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
  return AppendPoints(out, corners);
}

bool FlattenRoundRect(PointArray& out, const LongRect& rect, int32_t corner_width,
                      int32_t corner_height) {
  const LongRect r = NormalizedRect(rect);
  if (IsFlat(r)) return AppendCorners(out, r);
  PointArray bezier;
  return RoundRectToBezier(bezier, r, corner_width, corner_height) &&
         FlattenBezierList(out, bezier);
}

}  // namespace crv
