// Scene objects as a caller meets them: in a drawing file, loaded and drawn through the exports.
#include <gtest/gtest.h>

#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/objects/scene_object.h"
#include "scene3d/solids/mesh.h"
#include "support/library/library_fixture.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// The stored form of a scene object showing a cube of edge 2000 about the origin, seen from
// the upper right in parallel, its middle at (5000, 5000) and 6000 units wide.
Bytes CubeSceneObject() {
  auto mesh = MakeRef<CMesh3D>();
  const std::vector<Vector3F> square{
      {-1000, -1000, -1000}, {-1000, 1000, -1000}, {1000, 1000, -1000}, {1000, -1000, -1000}};
  EXPECT_TRUE(ExtrudeToMesh(square, {0, 0, 2000}, {.caps = true, .orient = true}, *mesh));
  auto root = MakeRef<CShape3D>();
  root->SetGeometry(mesh);
  root->SetAppearance(MakeRef<CMaterial3D>());
  auto holder = MakeRef<CSceneHolder>();
  CScene3D& scene = holder->scene();
  scene.SetRoot(std::move(root));
  scene.AddListMember(MakeRef<CDirectionalLight3D>(Vector3F{-1, -2, -3}, 0x00FFFFFF));
  CCamera3D& camera = scene.EditCamera();
  camera.eye = {5000, 4000, 6000};
  camera.SetViewSize(6000);
  camera.SetMode(CAMERA_PARALLEL);
  scene.SetSceneViewSize(0, 0, 6000, -6000);
  CSceneObject object(holder);
  holder = nullptr;
  object.Offset(LongPoint{5000, 5000});
  ByteWriter fill;
  EXPECT_TRUE(Defaults().greyFill->Write(fill));
  const AttributeRecord record{.code = 194, .data = fill.bytes()};
  object.SetFill(&record, 0);
  return WrittenItems([&](CRiffStream& stream) { EXPECT_TRUE(object.Write(stream)); });
}

TEST_F(LibraryTest, SceneObjectsLoadAndDraw) {
  void* drawing = LOADDRAWING(OneSheetFile({CubeSceneObject()}).c_str());
  ASSERT_NE(drawing, nullptr);
  const RECT whole{0, 0, 800, 600};
  EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0);
  FREEDRAWING(drawing);
  // The middle of the page shows the cube; its corners stay paper.
  EXPECT_NE(pixels[300 * 800 + 400], 0x00FFFFFFu);
  EXPECT_EQ(pixels[10 * 800 + 10], 0x00FFFFFFu);
  EXPECT_EQ(pixels[590 * 800 + 790], 0x00FFFFFFu);
}

TEST_F(LibraryTest, AnObjectWithoutSceneLetsTheRestOfThePageDraw) {
  const Bytes empty = WrittenItems([](CRiffStream& stream) {
    CSceneObject object;
    EXPECT_TRUE(object.Write(stream));
  });
  void* drawing = LOADDRAWING(OneSheetFile({empty, CubeSceneObject()}).c_str());
  ASSERT_NE(drawing, nullptr);
  const RECT whole{0, 0, 800, 600};
  EXPECT_NE(DRAWPAGE(drawing, surface, &whole, nullptr, 1, 1), 0);
  FREEDRAWING(drawing);
  EXPECT_NE(pixels[300 * 800 + 400], 0x00FFFFFFu);
}

}  // namespace
}  // namespace crv
