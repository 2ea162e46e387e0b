// The fill of a vector face whose colour is interpolated between its corners: every side of the
// polygon becomes an edge that walks its rows carrying a 16.16 fixed-point colour, and each row
// is painted pixel by pixel between a left and a right edge. Meant for convex polygons: at any
// row one span is painted. Pixels and rows outside the device clip are skipped by arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "scene3d/math/vector3f.h"
#include "scene3d/render/line_walk.h"
#include "scene3d/render/render_pass.h"

namespace crv {

using FixedTriple = std::array<int32_t, 3>;

// 255.0 in 16.16: the ceiling of every colour component.
inline constexpr int32_t kColourCeiling16 = 0x00FF0000;
// The progress callback is asked at the pixels whose x is a multiple of this.
inline constexpr int32_t kShadedProgressStep = 20;

struct ShadedEdge3D {
  LineWalk3D walk;
  // 0 to 255 in 16.16, at the walk's current row.
  FixedTriple colour{};
  FixedTriple colourStep{};
};

// Each component times 2^shift, rounded half away from zero (saturated).
FixedTriple ToFixed3(const Vector3F& value, int shift);
// The component-wise minimum.
FixedTriple& MinTriple(const FixedTriple& a, const FixedTriple& b, FixedTriple& out);

// One side of a polygon, from its upper end; false when both ends lie on one row.
[[nodiscard]] bool SetUpShadedEdge(int32_t xA, int32_t xB, int32_t yA, int32_t yB,
                                   const Vector3F& colourA, const Vector3F& colourB,
                                   ShadedEdge3D& edge);
// True when the edge's walk has no count left; steps the colour.
bool StepShadedEdge(ShadedEdge3D& edge);
// By upper row, then x, then slope (the edge leaning further left first).
int CompareShadedEdges(const ShadedEdge3D& a, const ShadedEdge3D& b);
// Paints the polygon of the edges (reordered in place) through the pass's context; false when
// the progress callback asked to stop.
[[nodiscard]] bool FillShadedPolygon(RenderPass3D& pass, std::span<ShadedEdge3D> edges);

}  // namespace crv
