// A glyph's outline in the design units of its face, y up, as the face's own curves: quadratic
// for TrueType faces, cubic for CFF and Type 1 ones.
#pragma once

#include <array>
#include <cstddef>
#include <vector>
#include "platform/fonts/engine_export.h"

namespace crv::platform::fonts {

struct DesignPoint {
  double x = 0;
  double y = 0;
};

// x' = xx x + xy y + dx, y' = yx x + yy y + dy.
struct Affine {
  double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;

  DesignPoint operator()(DesignPoint p) const {
    return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy};
  }
  // This after `first`.
  Affine After(const Affine& first) const {
    return {xx * first.xx + xy * first.yx,      xx * first.xy + xy * first.yy,
            yx * first.xx + yy * first.yx,      yx * first.xy + yy * first.yy,
            xx * first.dx + xy * first.dy + dx, yx * first.dx + yy * first.dy + dy};
  }
};

enum class SegmentKind { Line, Conic, Cubic };

// Ends at its last point; starts where the one before ended.
struct Segment {
  SegmentKind kind = SegmentKind::Line;
  std::array<DesignPoint, 3> points;  // Line: end. Conic: control, end. Cubic: two controls, end.
  // A conic whose end is only implied: it lies midway between its control and the next one's,
  // as TrueType stores two controls in a row.
  bool impliedEnd = false;

  size_t Count() const { return static_cast<size_t>(kind) + 1; }
  DesignPoint End() const { return points[Count() - 1]; }
};

// Closed: the last segment ends at `start`.
struct Contour {
  DesignPoint start;
  std::vector<Segment> segments;
};

struct DesignOutline {
  std::vector<Contour> contours;
};

// The controls and end of the cubic that is the quadratic from `from` through `control` to `to`.
CRV_FONT_ENGINE std::array<DesignPoint, 3> ConicAsCubic(DesignPoint from, DesignPoint control,
                                                        DesignPoint to);

// The outline through `transform`, which an affine map keeps exact for every kind of segment.
CRV_FONT_ENGINE DesignOutline Transformed(const DesignOutline& outline, const Affine& transform);

}  // namespace crv::platform::fonts
