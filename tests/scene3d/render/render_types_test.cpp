// A whole scene, a lit cube on a shape node, drawn by render type through the scene's entry into
// a rendering context: what each render type leaves on the canvas.
#include "scene3d/render/draw_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene3d/graph/camera.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/graph/scene3d.h"
#include "scene3d/render/scene_output.h"
#include "scene3d/solids/mesh.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

RefPtr<CMesh3D> Cube() {
  auto mesh = MakeRef<CMesh3D>(true);
  for (int k = 0; k < 8; ++k) {
    const Vector3F corner{k & 1 ? 50.0f : -50, k & 2 ? 50.0f : -50, k & 4 ? 50.0f : -50};
    mesh->vertices.SetAtGrow(k, corner);
    mesh->ExtendBounds(corner);
  }
  const std::vector<std::vector<int16_t>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& face : faces) EXPECT_TRUE(mesh->AddFace(face, false));
  return mesh;
}

CScene3D LitCube() {
  CScene3D scene;
  auto shape = MakeRef<CShape3D>();
  shape->SetGeometry(Cube());
  auto material = MakeRef<CMaterial3D>();
  material->diffuseBytes = {220, 120, 40, 0};
  material->Update();
  shape->SetAppearance(material);
  scene.SetRoot(shape);
  scene.AddListMember(MakeRef<CDirectionalLight3D>(Vector3F{1, 2, 3}, 0x00FFFFFF));
  CCamera3D& camera = scene.EditCamera();
  camera.eye = {300, 250, 400};
  camera.viewSize = 300;
  camera.flags |= CAMERA_STALE;
  scene.SetSceneViewSize(0, 0, 200, -200);
  return scene;
}

TEST(RenderTypes, EveryRenderTypeDrawsTheLitCube) {
  const struct {
    int16_t type;
    int minimumInk;
    bool filled;
  } cases[] = {{0, 100, false}, {1, 100, false}, {3, 5000, true}, {4, 5000, true}, {5, 5000, true}};
  for (const auto& [type, minimumInk, filled] : cases) {
    SceneCanvas canvas(200, 200);
    // A pen for the lines of the wireframe types.
    (void)canvas.context.SetLineStyle(false, Defaults().blackPen);
    canvas.context.SetViewMatrix({.tx = 100, .ty = 100});
    CScene3D scene = LitCube();
    ASSERT_TRUE(DrawScene3D(canvas.context, 0, type, scene)) << type;
    canvas.Save("scene3d-draw-type" + std::to_string(type));
    int ink = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) ink += canvas.At(x, y) != 0xFFFFFF;
    EXPECT_GE(ink, minimumInk) << type;
    EXPECT_EQ(canvas.At(2, 2), 0xFFFFFFu) << type;
    // Inside the front face, away from the edges and the specular highlight, only the filled
    // types paint.
    EXPECT_EQ(canvas.At(70, 130) != 0xFFFFFF, filled) << type;
  }
}

// A device that shows 100 x 100 pixels and counts the image rows it is handed.
class RowCountingDevice final : public COutputDevice {
 public:
  RowCountingDevice() {
    caps.kind = 1;
    caps.outputCaps |= DCAPS_BITBLT;
    caps.pixelsPerInchX = caps.pixelsPerInchY = 96;
  }
  bool StretchImage(const LongRect& destination, uint32_t, const CImageRef&,
                    const LongRect&) override {
    ++rows;
    if (!RectsMeet(destination, kShown)) ++unseen;
    return true;
  }
  LongRect GetClipBox() override { return kShown; }

  static constexpr LongRect kShown{0, 0, 99, 99};
  int64_t rows = 0;
  int64_t unseen = 0;
};

TEST(RenderTypes, AShadedImageWalksOnlyTheRowsTheDeviceShows) {
  // The context's clip runs 400,000 rows down the plane, as a page's does whose content spans
  // it; the cube is 250,000 pixels tall on the device.
  ScopedRealDefaults defaults;
  for (const int16_t type : {kRenderTypeImage, kRenderTypeSmoothImage}) {
    RefPtr<RowCountingDevice> device(new RowCountingDevice);
    CRenderContext context;
    ASSERT_TRUE(context.AttachDevice(device));
    context.SetDeviceMatrix(kIdentityMatrix);
    context.SetViewMatrix({.a = 2000, .d = 2000, .tx = 50, .ty = 50});
    context.SetDeviceClipRect({0, -200'000, 99, 200'000});
    CScene3D scene = LitCube();
    ASSERT_TRUE(DrawScene3D(context, 0, type, scene)) << type;
    EXPECT_EQ(device->rows, 100) << type;
    EXPECT_EQ(device->unseen, 0) << type;
  }
}

}  // namespace
}  // namespace crv
