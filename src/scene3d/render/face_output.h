// A sorted face as 2D drawing output: its projected outline rounded to whole units and drawn as
// a line, a polygon or a path of several contours, either with the rendering context's current
// attributes (for an appearance with no colour of its own) or in the face's own colour.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/point_rect.h"
#include "scene3d/render/face_list.h"
#include "scene3d/render/render_pass.h"

namespace crv {

// A projected coordinate to a whole unit: above 0.00001 rounded up from a half, below it rounded
// down from a half, 0.00001 itself to 0.
int32_t RoundFaceCoordinate(float value);
// The face's projected points, rounded.
std::vector<LongPoint> FaceOutline(const Face3D& face);

// False when the output failed or the progress callback asked to stop.
[[nodiscard]] bool EmitFace(const Face3D& face, RenderPass3D& pass);
[[nodiscard]] bool EmitMultiContourFace(const Face3D& face, RenderPass3D& pass);

}  // namespace crv
