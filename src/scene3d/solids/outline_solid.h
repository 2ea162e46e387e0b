// The base of the solids made from a 2D outline (revolved and extruded): it owns the outline, keeps
// the meshes built from it as caches, groups its contours into outer ones and holes, and hands each
// contour to its subclass as 3D points, split into smooth runs at sharp corners so that the smooth
// render modes keep hard edges there. The outline is not stored: it comes back from the drawing
// object that the solid was made from.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "geometry/elements/element_list.h"
#include "geometry/point_rect.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/math/vector3f.h"
#include "scene3d/solids/mesh.h"

namespace crv {

using MeshList3D = std::vector<RefPtr<CMesh3D>>;

// Positions of contours in the flattened outline: the outer one first, then its holes.
struct ContourSet3D {
  std::vector<int16_t> contours;
};
// The sets of one shape of the outline.
using ContourGroup3D = std::vector<ContourSet3D>;

// The cosine above which the outline turns sharply enough (more than 60 degrees) to split a run.
inline constexpr double kSharpCornerCosine = -0.5;

class COutlineSolid3D : public CGeometry3D {
 public:
  // Takes the outline; every element becomes a polyline (polylines and rectangles) or a Bezier
  // list (the others).
  COutlineSolid3D(std::unique_ptr<CElementList> outline, int32_t tolerance);
  COutlineSolid3D(const COutlineSolid3D& source);
  COutlineSolid3D& operator=(const COutlineSolid3D&) = delete;
  ~COutlineSolid3D() override;

  // The body is empty; a read forgets the outline.
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // A new tolerance releases the caches.
  void SetDetail(int32_t tolerance) override;
  [[nodiscard]] bool Render(RenderPass3D& pass) override;

  // The faces of one run of points.
  [[nodiscard]] virtual bool BuildRun(MeshList3D& meshes, std::span<const Vector3F> points,
                                      bool closed) = 0;
  // The caches for the pass, built when they no longer fit it.
  [[nodiscard]] virtual bool BuildMeshes(RenderPass3D& pass) = 0;

  void ReleaseCaches();
  // Hands the point list to `BuildRun` in runs between its sharp corners.
  [[nodiscard]] bool SplitRunsAtCorners(MeshList3D& meshes, std::span<const Vector3F> points,
                                        bool closed);

  int32_t detail = 1;
  // Unset without an outline: such a solid has no bounds and draws nothing.
  std::optional<LongRect> outlineBounds;
  MeshList3D sideMeshes;
  MeshList3D capMeshes;
  bool analysed = false;
  std::unique_ptr<CElementList> outline;
  std::vector<ContourGroup3D> contours;
  int32_t cacheKey = 0;
  bool smoothCache = false;
  bool selfIntersecting = false;

 protected:
  COutlineSolid3D();
};

// The points from `first` on as 3D points at z = 0, dropping each that lies within about one
// world unit of the line from the last kept point to the following one, as long as that line
// passes within one unit of the points dropped before it too.
void ProfileFromPoints(std::span<const LongPoint> points, std::vector<Vector3F>& target);
// The signed area of the closed polygon of the x and y coordinates, positive counter-clockwise
// with y upwards.
double OutlineArea(std::span<const Vector3F> points);
// Whether the outline turns by more than 60 degrees at point i.
bool IsSharpCorner(std::span<const Vector3F> points, size_t i);

}  // namespace crv
