#include "platform/fonts/glyphs/native_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fonts/device_units.h"

namespace crv::platform::fonts {
namespace {

constexpr int kMaxQuadraticsPerCubic = 64;

DesignPoint Mix(DesignPoint a, DesignPoint b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

struct Cubic {
  DesignPoint p0, c1, c2, p3;

  // The part from t0 to t1, by de Casteljau's construction.
  Cubic Part(double t0, double t1) const {
    auto split = [](const Cubic& c, double t) {  // The part after t.
      const DesignPoint a = Mix(c.p0, c.c1, t), b = Mix(c.c1, c.c2, t), d = Mix(c.c2, c.p3, t);
      const DesignPoint e = Mix(a, b, t), f = Mix(b, d, t);
      return Cubic{Mix(e, f, t), f, d, c.p3};
    };
    const Cubic tail = split(*this, t0);
    const double t = t0 < 1 ? (t1 - t0) / (1 - t0) : 1;
    const DesignPoint a = Mix(tail.p0, tail.c1, t), b = Mix(tail.c1, tail.c2, t);
    const DesignPoint d = Mix(tail.c2, tail.p3, t);
    const DesignPoint e = Mix(a, b, t), f = Mix(b, d, t);
    return {tail.p0, a, e, Mix(e, f, t)};
  }

  // The quadratic nearest at the middle; it strays by at most sqrt(3)/36 of the third difference.
  DesignPoint QuadraticControl() const {
    return {(3 * (c1.x + c2.x) - p0.x - p3.x) / 4, (3 * (c1.y + c2.y) - p0.y - p3.y) / 4};
  }
  int QuadraticsNeeded() const {
    const double dx = p3.x - 3 * c2.x + 3 * c1.x - p0.x;
    const double dy = p3.y - 3 * c2.y + 3 * c1.y - p0.y;
    const double error = std::sqrt(3.0) / 36 * std::hypot(dx, dy);
    const double pieces = std::ceil(std::cbrt(error / kCubicTolerance));
    return std::clamp(static_cast<int>(std::isfinite(pieces) ? pieces : 1), 1,
                      kMaxQuadraticsPerCubic);
  }
};

class Writer {
 public:
  void Contour(const fonts::Contour& contour) {
    headerAt_ = bytes_.size();
    bytes_.resize(bytes_.size() + sizeof(TTPOLYGONHEADER));
    TTPOLYGONHEADER header{0, TT_POLYGON_TYPE, Point(contour.start)};
    DesignPoint current = contour.start;
    for (const Segment& segment : contour.segments) {
      switch (segment.kind) {
        case SegmentKind::Line: Curve(TT_PRIM_LINE).push_back(segment.points[0]); break;
        case SegmentKind::Conic:
          Curve(TT_PRIM_QSPLINE).push_back(segment.points[0]);
          if (!segment.impliedEnd) EndCurve(segment.points[1]);
          break;
        case SegmentKind::Cubic:
          Quadratics({current, segment.points[0], segment.points[1], segment.points[2]});
          break;
      }
      current = segment.End();
    }
    Flush();
    header.cb = static_cast<uint32_t>(bytes_.size() - headerAt_);
    std::memcpy(bytes_.data() + headerAt_, &header, sizeof header);
  }

  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  static POINTFX Point(DesignPoint p) { return {ToFixed(p.x), ToFixed(p.y)}; }

  // The points of the open record of that kind, after closing one of another kind.
  std::vector<DesignPoint>& Curve(uint16_t kind) {
    if (kind != kind_) Flush();
    kind_ = kind;
    return points_;
  }
  void EndCurve(DesignPoint end) {
    points_.push_back(end);
    Flush();
  }
  void Quadratics(const Cubic& cubic) {
    const int pieces = cubic.QuadraticsNeeded();
    for (int i = 0; i < pieces; ++i) {
      const Cubic part =
          cubic.Part(static_cast<double>(i) / pieces, static_cast<double>(i + 1) / pieces);
      Curve(TT_PRIM_QSPLINE).push_back(part.QuadraticControl());
      EndCurve(i + 1 == pieces ? cubic.p3 : part.p3);
    }
  }
  // A record's point count has 16 bits. Only lines run that long (a TrueType glyph has fewer
  // points), and every point of a line lies on it, so a long run is cut anywhere.
  void Flush() {
    if (points_.empty()) return;
    constexpr size_t kMaxRun = 0xFFFF;
    size_t at = 0;
    while (at < points_.size()) {
      const size_t count = std::min(points_.size() - at, kMaxRun);
      const size_t curveAt = bytes_.size();
      bytes_.resize(curveAt + 4 + count * sizeof(POINTFX));
      const uint16_t head[2] = {kind_, static_cast<uint16_t>(count)};
      std::memcpy(bytes_.data() + curveAt, head, sizeof head);
      for (size_t i = 0; i < count; ++i) {
        const POINTFX point = Point(points_[at + i]);
        std::memcpy(bytes_.data() + curveAt + 4 + i * sizeof(POINTFX), &point, sizeof point);
      }
      at += count;
    }
    points_.clear();
  }

  std::vector<uint8_t> bytes_;
  size_t headerAt_ = 0;
  uint16_t kind_ = 0;
  std::vector<DesignPoint> points_;
};

}  // namespace

std::vector<uint8_t> NativeOutline(const DesignOutline& outline) {
  Writer writer;
  for (const fonts::Contour& contour : outline.contours) writer.Contour(contour);
  return writer.Take();
}

FIXED ToFixed(double value) {
  const auto raw = static_cast<uint32_t>(RoundToInt32(value * 65536));
  return {static_cast<uint16_t>(raw & 0xFFFF), static_cast<int16_t>(raw >> 16)};
}

double FromFixed(FIXED value) { return value.value + value.fract / 65536.0; }

}  // namespace crv::platform::fonts
