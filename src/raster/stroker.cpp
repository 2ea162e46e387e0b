#include "raster/stroker.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cmath>
#include <new>

#include "base/arithmetic.h"
#include "geometry/curves/kernels.h"
#include "geometry/point_kernels.h"
#include "geometry/simplify.h"
#include "geometry/wide_math.h"

namespace crv {
namespace {

constexpr int kTurn = kFullTurn;

int Mod3600(int a) { return static_cast<int>(FloorMod(a, kTurn)); }

LongPoint Sub(LongPoint a, LongPoint b) { return {SaturateSub(a.x, b.x), SaturateSub(a.y, b.y)}; }
LongPoint Add(LongPoint a, LongPoint b) { return {SaturateAdd(a.x, b.x), SaturateAdd(a.y, b.y)}; }
LongPoint Neg(LongPoint a) { return Sub({}, a); }

// The plain direction angle, 0..3599.
int DirectionOf(LongPoint v) { return Mod3600(AngleOfVector(v.x, v.y, 1, 1)); }

LongPoint PointAlong(LongPoint start, int dir, int64_t distance) {
  const auto d = Saturate<int32_t>(distance);
  const auto a = static_cast<AngleTenths>(dir);
  return Add(start, {MulCos(a, d), MulNegSin(a, d)});
}

}  // namespace

AngleTenths MiterThreshold(AngleTenths miterAngle) {
  const int angle = miterAngle == 0 ? 110 : std::clamp<int>(miterAngle, 100, 600);
  return static_cast<AngleTenths>(kHalfTurn - angle);
}

size_t FlattenBezierSegment(std::span<LongPoint, kFlatSegmentPoints> out,
                            std::span<const LongPoint> in) {
  if (in.size() <= 2) {
    std::copy(in.begin(), in.end(), out.begin());
    return in.size();
  }
  std::array<LongPoint, 4> cubic;
  if (in.size() == 3) {
    // The quadratic (start, q, end) raised to a cubic, truncating toward zero.
    const LongPoint s = in[0], q = in[1], e = in[2];
    const auto third = [](int32_t from, int32_t to) {
      return Saturate<int32_t>(int64_t{to} + (int64_t{from} - to) / 3);
    };
    cubic = {s, LongPoint{third(s.x, q.x), third(s.y, q.y)},
             LongPoint{third(e.x, q.x), third(e.y, q.y)}, e};
  } else {
    std::copy_n(in.begin(), 4, cubic.begin());
    if (cubic[1] == cubic[0] && cubic[2] == cubic[3]) {
      out[0] = cubic[0];
      out[1] = cubic[3];
      return 2;
    }
  }
  for (size_t i = 0; i < kFlatSegmentPoints; ++i) {
    out[i] = BezierPointAt(static_cast<int32_t>(i * 32), cubic[0], cubic[1], cubic[2], cubic[3]);
  }
  return kFlatSegmentPoints;
}

LongPoint PenHalfWidths(LongPoint widths) {
  const auto half = [](int32_t width) { return Saturate<int32_t>((int64_t{width} + 1) / 2); };
  const int32_t x = std::max(half(widths.x), 1);
  const int32_t y = half(widths.y);
  return {x, y > 0 ? y : x};
}

CStroker::CStroker(LongPoint widths, AngleTenths penAngle, uint8_t capStyle, uint8_t joinStyle,
                   AngleTenths miterAngle, uint16_t dashIndex, bool collect)
    : COutlineBuffer(collect ? kStrokerCapacity : 0),
      capStyle_(capStyle < 3 ? Cap(capStyle) : Cap::CAP_ROUND),
      joinStyle_(joinStyle < 3 ? Join(joinStyle) : Join::JOIN_ROUND),
      miterThreshold_(MiterThreshold(miterAngle)),
      collect_(collect) {
  const LongPoint half = PenHalfWidths(widths);
  halfWidthX_ = half.x;
  halfWidthY_ = half.y;
  // A turn of the pen is a turn all the same whatever whole turns it carries.
  penAngle_ = halfWidthX_ == halfWidthY_ ? 0 : static_cast<AngleTenths>(Mod3600(penAngle));
  maxHalfWidth_ = std::max(halfWidthX_, halfWidthY_);
  if (const StrokeDashPattern* pattern = StrokeDashPatterns(dashIndex)) {
    dashIndex_ = dashIndex;
    dashPattern_ = pattern;
    dashBits_ = pattern->bits;
    // Every pattern starts with a drawn run and ends with a gap, so its runs never merge across
    // the repeat.
    for (uint32_t i = 0; i < dashBits_;) {
      const bool drawn = pattern->Bit(i);
      uint32_t n = 0;
      while (i < dashBits_ && pattern->Bit(i) == drawn) ++i, ++n;
      dashPeriod_ += DashRunLength(n, drawn);
    }
  }
}

LongPoint CStroker::Offset(int a) const {
  const auto angle = static_cast<AngleTenths>(Mod3600(a));
  return {MulCos(angle, halfWidthX_), MulNegSin(angle, halfWidthY_)};
}

LongPoint CStroker::ToPenFrame(LongPoint v) const {
  if (penAngle_ == 0) return v;
  return RotatePointAbout(v, {}, static_cast<AngleTenths>(kTurn - penAngle_), 1, 1);
}

bool CStroker::Stroke(std::span<LongPoint> points, bool closed, bool curved) {
  if (points.empty()) return true;
  if (dashPattern_) RestartDashes();
  if (points.size() <= 2) curved = false;
  dashRuns_ = 0;
  bool ok = false;
  try {
    ok = StrokeFigure(points, closed, curved) && FinishFigure(!dashPattern_ && closed);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // A failed figure must not leak its points into the next one.
  if (!ok) Discard();
  return ok;
}

bool CStroker::StrokeFigure(std::span<LongPoint> points, bool closed, bool curved) {
  if (dashPattern_) {
    return curved ? StrokeDashedBezierChain(points, closed) : StrokeDashedPolyline(points, closed);
  }
  return curved ? StrokeBezierChain(points, closed) : StrokePolyline(points, closed, capStyle_);
}

bool CStroker::FinishFigure(bool closeRing) { return !collect_ || Finish(closeRing); }

bool CStroker::StrokeDot(LongPoint point, Cap cap) {
  const std::array<LongPoint, 2> dot{point, point};
  return AddCap(dot, 0, false, cap) && AddCap(dot, 1, true, cap);
}

bool CStroker::StrokePolyline(std::span<LongPoint> points, bool closed, Cap cap) {
  const size_t n = RemoveDuplicatePoints(points);
  if (n < 2) return StrokeDot(points[0], cap);
  const std::span<const LongPoint> p = points.first(n);
  if (!closed) {
    if (!AddCap(p, 0, false, cap)) return false;
    for (size_t i = 1; i + 1 < n; ++i) {
      if (!AddJoin(p, i, i - 1, i + 1, joinStyle_)) return false;
    }
    return AddCap(p, n - 1, true, cap);
  }
  // The walk starts at the first point, coming from the last distinct one.
  const size_t before = p[n - 1] == p[0] ? n - 2 : n - 1;
  for (size_t i = 0; i + 1 < n; ++i) {
    if (!AddJoin(p, i, i == 0 ? before : i - 1, i + 1, joinStyle_)) return false;
  }
  return true;
}

bool CStroker::AddCap(std::span<const LongPoint> points, size_t index, bool isEnd, Cap cap) {
  current_ = points[index];
  // The nearest distinct neighbour along the figure: a Bezier's control point may lie on its end.
  LongPoint toNeighbour{};
  if (isEnd) {
    for (size_t j = index; j-- > 0;) {
      if (points[j] != current_) {
        toNeighbour = Sub(points[j], current_);
        break;
      }
    }
  } else {
    for (size_t j = index + 1; j < points.size(); ++j) {
      if (points[j] != current_) {
        toNeighbour = Sub(points[j], current_);
        break;
      }
    }
  }
  const CapShape& shape = CapShapeFor(toNeighbour, isEnd, cap);
  if (shape.shiftsDot) current_.x = SaturateAdd(current_.x, 1);
  return AddShape(shape.shape);
}

const CStroker::CapShape& CStroker::CapShapeFor(LongPoint toNeighbour, bool isEnd, Cap cap) {
  const auto matches = [&](const CapShape& known) {
    return known.known && known.toNeighbour == toNeighbour && known.isEnd == isEnd &&
           known.cap == cap;
  };
  CapShape* slot = &freshCap_;
  if (shortcuts_) {
    // The low bits of the vector tell apart the few that the rounding of split points gives one
    // line; a start and an end take different slots.
    const auto hash = uint32_t(toNeighbour.x) * 3 + uint32_t(toNeighbour.y) * 5 + (isEnd ? 1 : 0);
    slot = &caps_[hash % kRememberedCaps];
    if (matches(*slot)) return *slot;
  }
  *slot = {.toNeighbour = toNeighbour, .isEnd = isEnd, .cap = cap, .known = true};
  MakeCapShape(*slot);
  return *slot;
}

void CStroker::MakeCapShape(CapShape& cap) const {
  const LongPoint v = ToPenFrame(cap.toNeighbour);
  int g, f;
  if (v != LongPoint{}) {
    // The pen points whose normals are square to the line.
    g = AngleOfVector(v.y, WrapNeg(v.x), halfWidthY_, halfWidthX_);
    f = AngleOfVector(WrapNeg(v.y), v.x, halfWidthY_, halfWidthX_);
  } else if (!cap.isEnd) {
    g = kQuarterTurn, f = 3 * kQuarterTurn;
  } else {
    g = 3 * kQuarterTurn, f = kQuarterTurn;
    // A flat dot is a bar one unit wide.
    cap.shiftsDot = cap.cap == Cap::CAP_FLAT;
  }
  if (cap.cap == Cap::CAP_ROUND) return ArcShape(g, f, OutlineSide::Front, cap.shape);
  LongPoint og = Offset(g), of = Offset(f);
  if (cap.cap == Cap::CAP_SQUARE) {
    const LongPoint out = Offset(g + kQuarterTurn);
    og = Add(og, out);
    of = Add(of, out);
  }
  const OutlineSide gSide = cap.isEnd ? OutlineSide::Front : OutlineSide::Back;
  const OutlineSide fSide = cap.isEnd ? OutlineSide::Back : OutlineSide::Front;
  cap.shape.Add(gSide, Turned(og));
  cap.shape.Add(fSide, Turned(of));
}

bool CStroker::AddJoin(std::span<const LongPoint> points, size_t vertex, size_t prev, size_t next,
                       Join join) {
  current_ = points[vertex];
  // A neighbour on the vertex gives way to the nearest one beyond it (a Bezier chain may hold a
  // segment that is all one point); there is no join when none lies in the list.
  while (points[prev] == current_) {
    if (prev == 0) return true;
    --prev;
  }
  while (points[next] == current_) {
    if (next + 1 >= points.size()) return true;
    ++next;
  }
  toPrev_ = ToPenFrame(Sub(points[prev], current_));
  toNext_ = ToPenFrame(Sub(points[next], current_));
  const int m = DirectionOf(Neg(toPrev_));
  const int o = DirectionOf(toNext_);
  if (m == o) return true;
  // t: the turn goes toward increasing angles, and the inside of it is side 1.
  const bool t = Mod3600(o - m) < kHalfTurn;
  const OutlineSide inner = t ? OutlineSide::Back : OutlineSide::Front;
  const OutlineSide outer = t ? OutlineSide::Front : OutlineSide::Back;
  JoinOffsetAngles(m, o, t);
  if (!AddOutlinePoint(inner, Neg(Offset(joinAngle1_))) ||
      !AddOutlinePoint(inner, Neg(Offset(joinAngle2_)))) {
    return false;
  }
  if (join == Join::JOIN_MITER) {
    if (const std::optional<LongPoint> miter = MiterPoint(m, o, t)) {
      return AddOutlinePoint(outer, *miter);
    }
  } else if (join == Join::JOIN_ROUND) {
    return AddArc(joinAngle1_, joinAngle2_, outer);
  }
  return AddOutlinePoint(outer, Offset(joinAngle1_)) && AddOutlinePoint(outer, Offset(joinAngle2_));
}

void CStroker::JoinOffsetAngles(int m, int o, bool t) {
  if (halfWidthX_ == halfWidthY_) {
    const int e = t ? 3 * kQuarterTurn : kQuarterTurn;
    joinAngle1_ = Mod3600(m + e);
    joinAngle2_ = Mod3600(o + e);
    return;
  }
  const int32_t pdx = toPrev_.x, pdy = toPrev_.y, ndx = toNext_.x, ndy = toNext_.y;
  const int32_t rx = halfWidthY_, ry = halfWidthX_;
  if (t) {
    joinAngle1_ = AngleOfVector(pdy, WrapNeg(pdx), rx, ry);
    joinAngle2_ = AngleOfVector(WrapNeg(ndy), ndx, rx, ry);
  } else {
    joinAngle1_ = AngleOfVector(WrapNeg(pdy), pdx, rx, ry);
    joinAngle2_ = AngleOfVector(ndy, WrapNeg(ndx), rx, ry);
  }
}

std::optional<LongPoint> CStroker::MiterPoint(int m, int o, bool t) const {
  // Turns under 10 degrees and turns sharper than the threshold get a bevel.
  const int turn = Mod3600(t ? o - m : m - o);
  if (turn < 100 || turn > miterThreshold_) return std::nullopt;
  if (halfWidthX_ == halfWidthY_) {
    const int r = Mod3600(m + kHalfTurn);
    const int g = t ? r : o, h = t ? o : r;
    const int half = Mod3600(h - g) / 2;
    const auto bisector = static_cast<AngleTenths>(Mod3600(g + half));
    const Frac14 s = -FixNegSin(static_cast<AngleTenths>(half));
    // Computed wide: the 16-bit shift of a large pen overflows 32 bits.
    const int32_t dist = s == 0 ? 0 : Saturate<int32_t>((int64_t{halfWidthX_} << 14) / s);
    return LongPoint{MulCos(bisector, dist), MulNegSin(bisector, dist)};
  }
  const LongPoint o1 = Offset(joinAngle1_), o2 = Offset(joinAngle2_);
  return IntersectLines(Add(toPrev_, o1), o1, o2, Add(toNext_, o2));
}

bool CStroker::AddArc(int from, int to, OutlineSide direction) {
  OutlineShape arc;
  ArcShape(from, to, direction, arc);
  return AddShape(arc);
}

void CStroker::ArcShape(int from, int to, OutlineSide direction, OutlineShape& shape) const {
  const bool forward = direction == OutlineSide::Front;
  const int step = forward ? arcStep : -arcStep;
  if (forward && to < from) to += kTurn;
  if (!forward && to > from) to -= kTurn;
  int last = from;
  for (int a = from; forward ? a <= to : a >= to; a += step) {
    shape.Add(direction, Turned(Offset(a)));
    last = a;
  }
  if (last != to) shape.Add(direction, Turned(Offset(to)));
}

void CStroker::OutlineShape::Add(OutlineSide side, LongPoint offset) {
  assert(count < kMaxShapePoints);
  if (runCount == 0 || runs[runCount - 1].side != side) {
    assert(runCount < runs.size());
    runs[runCount++].side = side;
  }
  offsets[count++] = offset;
  runs[runCount - 1].end = count;
  extent.left = std::min(extent.left, offset.x);
  extent.top = std::min(extent.top, offset.y);
  extent.right = std::max(extent.right, offset.x);
  extent.bottom = std::max(extent.bottom, offset.y);
}

bool CStroker::AddShape(const OutlineShape& shape) {
  const LongRect& e = shape.extent;
  const int64_t left = int64_t{current_.x} + e.left, right = int64_t{current_.x} + e.right;
  const int64_t top = int64_t{current_.y} + e.top, bottom = int64_t{current_.y} + e.bottom;
  // A shape that reaches past the coordinates has its points pinned one by one.
  if (!shortcuts_ || shape.count == 0 || left < INT32_MIN || right > INT32_MAX || top < INT32_MIN ||
      bottom > INT32_MAX) {
    size_t i = 0;
    for (const auto& [side, end] : std::span(shape.runs).first(shape.runCount)) {
      for (; i < end; ++i) {
        if (!AddTurnedPoint(side, shape.offsets[i])) return false;
      }
    }
    return true;
  }
  if (collect_) {
    std::array<LongPoint, kMaxShapePoints> points;
    for (size_t i = 0; i < shape.count; ++i) {
      points[i] = {current_.x + shape.offsets[i].x, current_.y + shape.offsets[i].y};
    }
    // Each run of points to one side goes in at once.
    size_t begin = 0;
    for (const auto& [side, end] : std::span(shape.runs).first(shape.runCount)) {
      const size_t added = PushPoints(side, std::span(points).subspan(begin, end - begin));
      if (added < end - begin) {
        // The bounds hold the points up to the one refused, as when they go in one by one.
        ExtendRectByPoints(bounds_, std::span(points).first(begin + added + 1));
        return false;
      }
      begin = end;
    }
  }
  bounds_.left = std::min(bounds_.left, int32_t(left));
  bounds_.top = std::min(bounds_.top, int32_t(top));
  bounds_.right = std::max(bounds_.right, int32_t(right));
  bounds_.bottom = std::max(bounds_.bottom, int32_t(bottom));
  return true;
}

LongPoint CStroker::Turned(LongPoint offset) const {
  return penAngle_ == 0 ? offset : RotatePointAbout(offset, {}, penAngle_, 1, 1);
}

bool CStroker::AddOutlinePoint(OutlineSide side, LongPoint offset) {
  return AddTurnedPoint(side, Turned(offset));
}

bool CStroker::AddTurnedPoint(OutlineSide side, LongPoint offset) {
  const LongPoint p = Add(current_, offset);
  bounds_.left = std::min(bounds_.left, p.x);
  bounds_.top = std::min(bounds_.top, p.y);
  bounds_.right = std::max(bounds_.right, p.x);
  bounds_.bottom = std::max(bounds_.bottom, p.y);
  return !collect_ || PushPoint(side, p);
}

bool CStroker::StrokeCurvePiece(std::span<LongPoint> points) {
  const size_t n = RemoveDuplicatePoints(points);
  // A segment that stays on one point adds nothing: the caps and joins around it cover the pen
  // there, and a dot, square to no line, would cross the outline and punch a hole in the fill.
  if (n < 2) return true;
  const std::span<const LongPoint> p = points.first(n);
  if (!AddCap(p, 0, false, Cap::CAP_FLAT)) return false;
  const bool roundPen = halfWidthX_ == halfWidthY_;
  for (size_t i = 1; i + 1 < n; ++i) {
    current_ = p[i];
    toPrev_ = ToPenFrame(Sub(p[i - 1], current_));
    toNext_ = ToPenFrame(Sub(p[i + 1], current_));
    const int m = DirectionOf(Neg(toPrev_));
    const int o = DirectionOf(toNext_);
    if (m == o) continue;
    const int w = Mod3600(o - m);
    if (roundPen) {
      // One point a side, on the mean normal.
      const int mid = w <= kHalfTurn ? m + w / 2 : o + (kTurn - w) / 2;
      const LongPoint normal = Offset(mid + 3 * kQuarterTurn);
      if (!AddOutlinePoint(OutlineSide::Front, normal) ||
          !AddOutlinePoint(OutlineSide::Back, Neg(normal))) {
        return false;
      }
      continue;
    }
    const bool t = w < kHalfTurn;
    JoinOffsetAngles(m, o, t);
    const OutlineSide inner = t ? OutlineSide::Back : OutlineSide::Front;
    const OutlineSide outer = t ? OutlineSide::Front : OutlineSide::Back;
    if (!AddOutlinePoint(inner, Neg(Offset(joinAngle1_))) ||
        !AddOutlinePoint(inner, Neg(Offset(joinAngle2_))) ||
        !AddOutlinePoint(outer, Offset(joinAngle1_)) ||
        !AddOutlinePoint(outer, Offset(joinAngle2_))) {
      return false;
    }
  }
  return AddCap(p, n - 1, true, Cap::CAP_FLAT);
}

bool CStroker::StrokeBezierChain(std::span<LongPoint> points, bool closed) {
  const size_t n = points.size();
  if (n < 2) return StrokeDot(points[0], capStyle_);
  if (!closed && !AddCap(points, 0, false, capStyle_)) return false;
  // Chunks of up to four points, each starting at the end of the one before. A closed chain gets
  // no join at its first point: the outline buffer closes the ring.
  for (size_t s = 0; s + 1 < n;) {
    const size_t length = std::min<size_t>(4, n - s);
    std::array<LongPoint, kFlatSegmentPoints> flat;
    const size_t k = FlattenBezierSegment(flat, points.subspan(s, length));
    if (!StrokeCurvePiece(std::span(flat).first(k))) return false;
    const size_t e = s + length - 1;
    if (e + 1 < n && !AddJoin(points, e, k == 2 ? e - 2 : e - 1, e + 1, joinStyle_)) return false;
    s = e;
  }
  return closed || AddCap(points, n - 1, true, capStyle_);
}

bool CStroker::StrokeDashedPolyline(std::span<LongPoint> points, bool closed) {
  std::array<LongPoint, 2> dot;
  if (points.size() < 2) {
    dot = {points[0], points[0]};
    points = dot;
  }
  const bool square = !closed && capStyle_ == Cap::CAP_SQUARE;
  if (square && !AddCap(points, 0, false, Cap::CAP_SQUARE)) return false;
  if (!StrokeDashed(points)) return false;
  return !square || AddCap(points, points.size() - 1, true, Cap::CAP_SQUARE);
}

bool CStroker::StrokeDashedBezierChain(std::span<LongPoint> points, bool closed) {
  const size_t n = points.size();
  const bool square = !closed && capStyle_ == Cap::CAP_SQUARE;
  if (square && !AddCap(points, 0, false, Cap::CAP_SQUARE)) return false;
  for (size_t s = 0; s + 1 < n;) {
    const size_t length = std::min<size_t>(4, n - s);
    std::array<LongPoint, kFlatSegmentPoints> flat;
    const size_t k = FlattenBezierSegment(flat, points.subspan(s, length));
    if (!StrokeDashed(std::span(flat).first(k))) return false;
    s += length - 1;
  }
  return !square || AddCap(points, n - 1, true, Cap::CAP_SQUARE);
}

void CStroker::RestartDashes() {
  dashByte_ = 0;
  dashBitsLeft_ = dashBits_;
  dashMask_ = 0x80;
  // The value of the run about to be counted, inverted.
  dashOn_ = !(dashPattern_->bytes[0] & 0x80);
  NextDashRun();
}

void CStroker::NextDashRun() {
  const bool value = !dashOn_;
  uint32_t n = 0;
  while (bool(dashPattern_->bytes[dashByte_] & dashMask_) == value) {
    ++n;
    if (--dashBitsLeft_ == 0) {
      dashByte_ = 0;
      dashMask_ = 0x80;
      dashBitsLeft_ = dashBits_;
    } else if ((dashMask_ >>= 1) == 0) {
      dashMask_ = 0x80;
      ++dashByte_;
    }
  }
  dashOn_ = value;
  dashRun_ = DashRunLength(n, value);
}

int64_t CStroker::DashRunLength(uint32_t bits, bool drawn) const {
  // A round cap adds half a pen at each end of a dash, a square cap a whole pen.
  const int64_t unit = 2 * int64_t{maxHalfWidth_};
  if (!drawn) return bits * unit;
  switch (capStyle_) {
    case Cap::CAP_ROUND: return (int64_t{bits} - 1) * maxHalfWidth_;
    case Cap::CAP_FLAT: return bits * unit;
    case Cap::CAP_SQUARE: return (int64_t{bits} + 1) * unit;
  }
  return 0;
}

int64_t CStroker::SkipWholeRuns(int64_t distance) {
  // At the start of a run: whole passes through the pattern leave the walk where it was.
  int64_t skipped = distance > dashPeriod_ ? (distance - 1) / dashPeriod_ * dashPeriod_ : 0;
  while (dashRun_ < distance - skipped) {
    skipped += dashRun_;
    NextDashRun();
  }
  return skipped;
}

std::pair<int64_t, int64_t> CStroker::VisibleRange(LongPoint start, int dir, int32_t length) const {
  if (!clip_) return {0, length};
  // Only straight dashes between two split points are ever passed over: they reach no further
  // than half a pen from the line, which runs along `dir` as the split points do.
  const double margin = 2.0 * maxHalfWidth_ + 4;
  const LongPoint end = PointAlong(start, dir, length);
  const double x0 = start.x, y0 = start.y, dx = double(end.x) - x0, dy = double(end.y) - y0;
  double t0 = 0, t1 = 1;
  const auto clipTo = [&](double p, double q) {
    // The part where p t <= q.
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
    return t0 <= t1;
  };
  if (!clipTo(-dx, x0 - (clip_->left - margin)) || !clipTo(dx, clip_->right + margin - x0) ||
      !clipTo(-dy, y0 - (clip_->top - margin)) || !clipTo(dy, clip_->bottom + margin - y0)) {
    return {length, length};
  }
  const auto enter = static_cast<int64_t>(std::floor(t0 * length));
  const auto leave = static_cast<int64_t>(std::ceil(t1 * length));
  return {std::clamp<int64_t>(enter, 0, length), std::clamp<int64_t>(leave, 0, length)};
}

bool CStroker::StrokeDashPiece(Cap cap) {
  return StrokePolyline(piece_, false, cap) && FinishFigure(false);
}

bool CStroker::StrokeDashed(std::span<const LongPoint> points) {
  const Cap pieceCap = capStyle_ == Cap::CAP_ROUND ? Cap::CAP_ROUND : Cap::CAP_FLAT;
  piece_.assign(1, points[0]);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const LongPoint a = points[i], b = points[i + 1];
    const int32_t length = PointDistance(a, b);
    if (length == 0) continue;
    const int dir = DirectionOf(Sub(b, a));
    const auto [enter, leave] = VisibleRange(a, dir, length);
    int64_t done = 0;
    while (dashRun_ < length - done) {
      if (++dashRuns_ > kMaxDashRuns) return false;
      const LongPoint split = PointAlong(a, dir, done + dashRun_);
      if (dashOn_) {
        piece_.push_back(split);
        if (!StrokeDashPiece(pieceCap)) return false;
      }
      piece_.assign(1, split);
      done += dashRun_;
      NextDashRun();
      // Runs that begin and end on this segment out of sight are passed over whole. The run in
      // hand at either end of the segment is made as it is, so that every dash that is made is
      // the one an unclipped stroke makes.
      const int64_t skipped = done < enter    ? SkipWholeRuns(enter - done)
                              : done >= leave ? SkipWholeRuns(length - done)
                                              : 0;
      if (skipped > 0) {
        done += skipped;
        piece_.assign(1, PointAlong(a, dir, done));
      }
    }
    dashRun_ -= length - done;
    if (dashOn_) piece_.push_back(b);
  }
  // The last dash stays in the buffer, for the next emission or the figure's finish.
  return !dashOn_ || StrokePolyline(piece_, false, pieceCap);
}

}  // namespace crv
