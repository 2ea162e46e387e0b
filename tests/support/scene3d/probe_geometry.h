// A geometry of the tests' own: one open face, handed to the render pass at the object stage,
// that notes the render modes it is asked to render in; and the plain view the tests look with.
#pragma once

#include <cstdint>
#include <vector>

#include "scene3d/graph/camera.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/graph/scene3d.h"
#include "scene3d/render/vertex_stages.h"

namespace crv {

// An open geometry of one face, handed in at the object stage; it notes the modes it meets.
class CProbeFace3D final : public CGeometry3D {
 public:
  explicit CProbeFace3D(std::vector<Vector3F> points) : CGeometry3D(false), points_(points) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CProbeFace3D>(*this); }
  bool Read(CObjectStream3D&) override { return true; }
  bool Write(CObjectStream3D&) const override { return true; }
  int32_t GetBounds(Box3D& box) override {
    box = {{-10, -10, -10}, {}, {10, 10, 10}};
    return 1;
  }
  bool Render(RenderPass3D& pass) override {
    modes.push_back(pass.renderMode);
    std::vector<Vector3F> points = points_;
    Vector3F normal{0, 0, 1};
    return AddPolygon({.points = points, .normals = {&normal, 1}, .twoSided = true}, pass);
  }
  bool EstimateSize(RenderPass3D&) override { return true; }

  std::vector<int16_t> modes;

 private:
  std::vector<Vector3F> points_;
};

// Looks at the origin in parallel from +z, y up, over `size` scene units, one 2D unit to the
// scene unit.
inline void ViewAlongMinusZ(CScene3D& scene, int32_t size) {
  CCamera3D& camera = scene.EditCamera();
  camera.eye = {0, 0, 1000};
  camera.target = {0, 0, 0};
  camera.up = {0, 1, 0};
  camera.SetViewSize(size);
  camera.SetMode(CAMERA_PARALLEL);
  scene.SetSceneViewSize(0, 0, size, size);
}

}  // namespace crv
