// Where every piece of a render pass's 2D output reaches the rendering context: lines, polygons
// and contour paths in the context's current attributes, faces filled in their own colour or
// with colours interpolated between their corners, and the scanline renderer's image rows. Each
// answers false to stop the rendering: a drawing failed or the progress callback asked to stop.
// Every change to the context is undone before they return.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/point_rect.h"
#include "image/image_ref.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/render/render_pass.h"

namespace crv {

// The rendering context's progress callback; true without a callback or a context.
bool ContinueScene(const RenderPass3D& pass);

// Two points as an open line.
[[nodiscard]] bool DrawSceneLine(RenderPass3D& pass, std::span<const LongPoint, 2> points);
// One closed polygon.
[[nodiscard]] bool DrawScenePolygon(RenderPass3D& pass, std::span<const LongPoint> points);
// Closed contours of one path, the first ending at contourEnds[0] and each further one at its
// own end; all points as one contour when there are no ends.
[[nodiscard]] bool DrawSceneContours(RenderPass3D& pass, std::span<const LongPoint> points,
                                     std::span<const int16_t> contourEnds);
// One face, in its first colour (render mode 3) or with per-corner colours (render mode 4).
[[nodiscard]] bool FillSceneFace(RenderPass3D& pass, std::span<const LongPoint> points,
                                 std::span<const Vector3F> colours);
// A face of several contours, filled as one path in its first colour.
[[nodiscard]] bool FillSceneFaceContours(RenderPass3D& pass, std::span<const LongPoint> points,
                                         std::span<const int16_t> contourEnds,
                                         std::span<const Vector3F> colours);
// The inclusive source rectangle of the row image copied into the inclusive device rectangle
// (32-bit, so that large devices do not wrap).
[[nodiscard]] bool DrawSceneImageRows(RenderPass3D& pass, const CImageRef& rows,
                                      const LongRect& source, const LongRect& destination);

// Rectangles that overlap or touch along an edge.
bool RectsMeet(const LongRect& a, const LongRect& b);

}  // namespace crv
