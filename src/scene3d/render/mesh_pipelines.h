// How a polygon mesh renders in each render mode: the edges of its bounding box (0), a wireframe
// drawn at once (1), flat-shaded faces for the depth sort (3), or edges for the scanline renderer
// with colours (4) or normals (5) at the vertices. Family A takes faces of plain vertex indices;
// family B faces of several contours, where a negative index marks a contour's last vertex.
#pragma once

#include "scene3d/render/render_pass.h"

namespace crv {

class CMesh3D;

// False on failure, when memory runs out or when the drawing was stopped.
[[nodiscard]] bool RenderMesh(RenderPass3D& pass, CMesh3D& mesh);
[[nodiscard]] bool RenderMultiContourMesh(RenderPass3D& pass, CMesh3D& mesh);

// The pipelines, in both families.
[[nodiscard]] bool RenderWireframe(RenderPass3D& pass, CMesh3D& mesh, bool contours);
[[nodiscard]] bool RenderFlatFaces(RenderPass3D& pass, CMesh3D& mesh, bool contours);
[[nodiscard]] bool RenderSmoothEdges(RenderPass3D& pass, CMesh3D& mesh, bool contours);
[[nodiscard]] bool RenderLitEdges(RenderPass3D& pass, CMesh3D& mesh, bool contours);

}  // namespace crv
