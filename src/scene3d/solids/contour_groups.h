// The contours of an outline solid sorted into groups, each outer contour with the holes inside
// it, and the render slot that the outline solids share: caches built for the pass, then the side
// meshes and the cap meshes drawn. Also the optional self-intersection check of an outline.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_rect.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/solids/outline_solid.h"

namespace crv {

// Crossings this close to the test point mean the point lies on the contour.
inline constexpr double kOnContour = 0.00001;

// A library-wide switch that nothing in the library sets: run the self-intersection check in the
// size-estimate pass.
bool& SelfCheckOption();

// False after running out of memory; the groups are then freed.
[[nodiscard]] bool BuildContourGroups(COutlineSolid3D& solid);
void ReleaseOutlineCaches(COutlineSolid3D& solid);
void PrepareOutlineMeshes(RenderPass3D& pass, COutlineSolid3D& solid);
// Inside (odd crossings of the ray along +x from the origin): the nearest crossing at or right of
// the origin; outside: the lowest float.
double NearestCrossing(std::span<const double> xs, std::span<const double> ys);
bool ContourCrossesItself(std::span<const LongPoint> points);
bool SegmentsCross(const LongPoint& p0, const LongPoint& p1, const LongPoint& q0,
                   const LongPoint& q1);
bool ContoursCross(std::span<const LongPoint> a, std::span<const LongPoint> b);

}  // namespace crv
