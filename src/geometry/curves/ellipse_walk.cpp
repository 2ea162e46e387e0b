/*
 * Traces an ellipse outline with integer steps, one quadrant after another, and hands each point
 * to a callback. Every quadrant is walked in its own axes, from x = 0 to y = 0, so one loop serves
 * all four and a final mapping puts the point on the figure. Each walked point passes a gate that
 * holds points back until the start direction is reached and ends the walk at the end direction.
 * The quadrant number runs past 3 on arcs that cross the top, and boxes too thin to walk become
 * two points. The exact arc ends come from the trigonometric point function instead.
 */
#include "geometry/curves/ellipse_walk.h"

#include <cstdlib>
#include <utility>

#include "base/arithmetic.h"

namespace crv {
namespace {

// A direction in the form of one quadrant: its number and its vector in that quadrant's axes.
struct LocalDirection {
  int quadrant = 0;
  int64_t x = 0;
  int64_t y = 0;
};

// The axes swap in odd quadrants so that local x/y grows along the walk in all four. The vector
// (5, −2) falls in quadrant 3 and becomes x = 2, y = 5. A zero vector counts as quadrant 2.
LocalDirection ToLocal(int64_t dx, int64_t dy) {
  int q;
  if ((dx < 0 && dy < 0) || (dx == 0 && dy < 0))
    q = 0;
  else if (dx < 0)
    q = 1;
  else if ((dx == 0) || dy > 0)
    q = 2;
  else
    q = 3;
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  return q % 2 == 0 ? LocalDirection{q, ax, ay} : LocalDirection{q, ay, ax};
}

class EllipseWalk {
 public:
  EllipseWalk(PointCallback callback, const LongRect& rect, const LongPoint* start,
              const LongPoint* end, uint16_t flags)
      : callback_(callback),
        start_(start ? *start : LongPoint{}),
        end_(end ? *end : LongPoint{}),
        arc_((flags & kEllipseArcMask) != 0),
        pie_((flags & kEllipsePie) != 0),
        rounded_((flags & kEllipseRoundCorners) != 0) {
    left_ = Wrap<int16_t>(rect.left);
    top_ = Wrap<int16_t>(rect.top);
    // The right and bottom sides move one unit out. A box from 0 to 4 then has width 5, centre 2,
    // half-axis 2 and offset 1, and its right half starts from 2 + 1.
    right_ = Wrap<int16_t>(Wrap<int16_t>(rect.right) + 1);
    bottom_ = Wrap<int16_t>(Wrap<int16_t>(rect.bottom) + 1);
    const int32_t w = right_ - left_, h = bottom_ - top_;
    cx_ = (left_ + right_) >> 1;
    cy_ = (top_ + bottom_) >> 1;
    ceil_cx_ = cx_ + ((left_ + right_) & 1);
    ceil_cy_ = cy_ + ((top_ + bottom_) & 1);
    a_ = cx_ - left_;
    b_ = cy_ - top_;
    offx_ = w - 2 * a_;
    offy_ = h - 2 * b_;
    if (rounded_) {
      offx_ += start_.x;
      offy_ += start_.y;
    }
    width_ = w;
    height_ = h;
  }

  bool Run() {
    if (a_ == 0 && b_ == 0) return false;
    if (b_ == 0) return Line(true);
    if (a_ == 0) return Line(false);
    SetUpGates();
    for (;;) {
      if (WalkQuadrant()) return last_;
      ++k_;
    }
  }

 private:
  bool Emit(int64_t x, int64_t y) {
    last_ = callback_(Wrap<int16_t>(x), Wrap<int16_t>(y));
    return last_;
  }

  // Unlike the quadrant walk, this stops at a refusal: the second point is not sent when the first
  // is refused.
  bool EmitPair(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (!Emit(x0, y0)) return false;
    return Emit(x1, y1);
  }

  // A box one unit high (`row`) or wide: two points, in arc mode clipped to the span of the
  // ends that lie on its axis.
  bool Line(bool row) {
    if (!arc_) return EmitPair(left_, top_, right_, bottom_);
    const LongPoint c{cx_, cy_};
    const auto on_axis = [&](const LongPoint& p) {
      return (row ? p.y == cy_ : p.x == cx_) ? p : c;
    };
    // An end off the axis is replaced by the centre. In a row from 0 to 10, ends at 3 and 7 give
    // the points 3 and 8; if the second end is off the axis, they are 3 and 6.
    const LongPoint s = on_axis(start_), e = on_axis(end_);
    const auto along = [row](const LongPoint& p) { return int64_t{row ? p.x : p.y}; };
    const int64_t low = std::max<int64_t>(row ? left_ : top_, std::min(along(s), along(e)));
    const int64_t high =
        std::min<int64_t>(row ? right_ : bottom_, std::max(along(s), along(e))) + 1;
    return row ? EmitPair(low, top_, high, bottom_) : EmitPair(left_, low, right_, high);
  }

  LongPoint ExactPoint(const LongPoint& direction) const {
    const AngleTenths t =
        AngleOfVector(WrapSub(direction.x, cx_), WrapSub(direction.y, cy_), width_, height_);
    const LongPoint p = EllipsePointAt(width_, height_, t, 0);
    return {cx_ + p.x, cy_ + p.y};
  }

  void SetUpGates() {
    if (!arc_) {
      started_ = true;
      k_ = 0;
      end_quadrant_ = 4;
      start_dir_ = end_dir_ = {0, 0, b_};
      return;
    }
    exact_start_ = ExactPoint(start_);
    exact_end_ = ExactPoint(end_);
    start_dir_ = ToLocal(int64_t{start_.x} - cx_ - offx_, int64_t{start_.y} - cy_ - offy_);
    end_dir_ = ToLocal(int64_t{end_.x} - cx_ - offx_, int64_t{end_.y} - cy_ - offy_);
    end_quadrant_ = end_dir_.quadrant;
    // An end that is not beyond the start belongs to the next lap: start quadrant 1 and end
    // quadrant 0 make the walk run through quadrants 1 to 4. Equal directions give a whole turn.
    if (end_quadrant_ < start_dir_.quadrant ||
        (end_quadrant_ == start_dir_.quadrant &&
         end_dir_.x * start_dir_.y <= end_dir_.y * start_dir_.x))
      end_quadrant_ += 4;
    k_ = start_dir_.quadrant;
    started_ = false;
  }

  // Maps a point of quadrant k's own axes onto the figure.
  std::pair<int64_t, int64_t> Place(int64_t x, int64_t y) const {
    switch (k_ % 4) {
      case 0: return {cx_ - x, cy_ - y};
      case 1: return {cx_ - y, cy_ + offy_ + x};
      case 2: return {cx_ + offx_ + x, cy_ + offy_ + y};
      default: return {cx_ + offx_ + y, cy_ - x};
    }
  }

  // True when the walk has ended.
  bool Offer(int64_t x, int64_t y) {
    if (!started_) {
      // Slopes are compared by cross-multiplying, which avoids a division by a zero y. A start
      // quadrant left without reaching the direction opens the gate at the next quadrant's first
      // point.
      if (k_ > start_dir_.quadrant || x * start_dir_.y >= y * start_dir_.x) {
        started_ = true;
        if (arc_) Emit(exact_start_.x, exact_start_.y);
        const auto [px, py] = Place(x, y);
        Emit(px, py);
      }
      return false;
    }
    if (k_ < end_quadrant_ || (k_ == end_quadrant_ && x * end_dir_.y < y * end_dir_.x)) {
      const auto [px, py] = Place(x, y);
      Emit(px, py);
      return false;
    }
    // Without arc mode the end gate is the first point of quadrant 4, so the outline closes by
    // repeating its top point.
    if (arc_) {
      Emit(exact_end_.x, exact_end_.y);
    } else {
      const auto [px, py] = Place(x, y);
      Emit(px, py);
    }
    if (pie_) Emit(ceil_cx_, ceil_cy_);
    return true;
  }

  // One quadrant of the midpoint walk; true when the gate ended the walk.
  bool WalkQuadrant() {
    const int64_t a = k_ % 2 == 0 ? a_ : b_, b = k_ % 2 == 0 ? b_ : a_;
    const int64_t a2 = a * a, b2 = b * b;
    // `e` holds b²·x and `f` holds a²·y, and `d` changes sign as the path crosses the curve. With
    // a = b = 2, `d` starts at −4, the step to x = 1 brings it to 0, and y drops before the next
    // offer, giving (0, 2) and then (1, 1).
    int64_t x = 0, y = b, f = a2 * b, e = 0, d = -(a2 * b / 2);
    for (;;) {
      if (Offer(x, y)) return true;
      while (d < 0) {
        ++x;
        e += b2;
        d += e;
        // Leaving before the offer joins this x step to the y step below into one diagonal move.
        if (d >= 0) break;
        if (Offer(x, y)) return true;
      }
      f -= a2;
      d -= f;
      --y;
      if (y <= 0) break;
    }
    // The point at y = 0 is normally left to the next quadrant, which begins there. In rounded
    // mode the offsets can part the two, so both are offered to span the straight side.
    if (rounded_ && Offer(x, 0)) return true;
    return false;
  }

  PointCallback callback_;
  LongPoint start_, end_;
  bool arc_, pie_, rounded_;
  int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int32_t cx_ = 0, cy_ = 0, ceil_cx_ = 0, ceil_cy_ = 0;
  int32_t a_ = 0, b_ = 0, offx_ = 0, offy_ = 0, width_ = 0, height_ = 0;
  LongPoint exact_start_, exact_end_;
  LocalDirection start_dir_, end_dir_;
  int end_quadrant_ = 0;
  int k_ = 0;
  bool started_ = false;
  bool last_ = false;
};

// floor((s + 8192) / 16384).
int64_t FloorFrac14(int64_t s) { return FloorDiv(s + 8192, 16384); }

}  // namespace

bool EllipseArcPoints(PointCallback callback, const LongRect& rect, const LongPoint* start,
                      const LongPoint* end, uint16_t flags) {
  return EllipseWalk(callback, rect, start, end, flags).Run();
}

LongPoint EllipsePointAt(int32_t width, int32_t height, AngleTenths angle, AngleTenths rotation) {
  const int64_t w = Wrap<int16_t>(width), h = Wrap<int16_t>(height);
  int64_t x2, y2;
  if (rotation == 0) {
    // Full width and height stand in for the half-axes, so the result is doubled until the last
    // line halves it, rounding up. Width 5 gives 3 at angle 0 and −2 at 1800, which keeps the odd
    // unit.
    x2 = FloorFrac14(w * FixCos(angle));
    y2 = FloorFrac14(h * FixNegSin(angle));
  } else {
    const AngleTenths plus = Wrap<AngleTenths>(angle + rotation),
                      minus = Wrap<AngleTenths>(angle - rotation);
    const auto half = [](int64_t s) {
      const int64_t q = FloorFrac14(s);
      const int64_t halved = q >= 0 ? (q + 1) / 2 : -((-q + 1) / 2);
      return int64_t{Saturate<int16_t>(halved)};
    };
    x2 = half((w + h) * FixCos(plus) + (w - h) * FixCos(minus));
    y2 = half((w + h) * FixNegSin(plus) + (h - w) * FixNegSin(minus));
  }
  return {static_cast<int32_t>((x2 + 1) >> 1), static_cast<int32_t>((y2 + 1) >> 1)};
}

}  // namespace crv
