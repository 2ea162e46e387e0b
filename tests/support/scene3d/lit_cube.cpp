/*
 * Extrudes one square face into a cube mesh, hangs it with its material on a shape as the scene's
 * root, then adds the light and sets the camera.
 */
#include "support/scene3d/lit_cube.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/solids/mesh.h"

namespace crv {

RefPtr<CSceneHolder> LitCubeScene(float edge, const Vector3F& eye, double viewSize) {
  const float h = edge / 2;
  auto mesh = MakeRef<CMesh3D>();
  // The face lies at z = -h and is extruded by the full edge, which centres the cube: an edge of
  // 100 spans -50 to 50.
  const std::vector<Vector3F> square{{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}};
  EXPECT_TRUE(ExtrudeToMesh(square, {0, 0, edge}, {.caps = true, .orient = true}, *mesh));
  auto root = MakeRef<CShape3D>();
  root->SetGeometry(mesh);
  root->SetAppearance(MakeRef<CMaterial3D>());
  auto holder = MakeRef<CSceneHolder>();
  CScene3D& scene = holder->scene();
  scene.SetRoot(std::move(root));
  scene.AddListMember(MakeRef<CDirectionalLight3D>(Vector3F{-1, -2, -3}, 0x00FFFFFF));
  CCamera3D& camera = scene.EditCamera();
  camera.eye = eye;
  camera.target = {0, 0, 0};
  camera.up = {0, 1, 0};
  camera.SetViewSize(viewSize);
  camera.SetMode(CAMERA_PARALLEL);
  // A fractional view size is cut to whole units here, while the camera keeps it.
  const auto size = static_cast<int32_t>(viewSize);
  scene.SetSceneViewSize(0, 0, size, -size);
  return holder;
}

}  // namespace crv
