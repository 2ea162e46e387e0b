// Scene objects drawn onto a canvas, as a sheet draws them.
#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/objects/scene_object.h"
#include "scene3d/solids/mesh.h"
#include "support/scene3d/lit_cube.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

constexpr int kSize = 240;

// A cube of edge `edge` about the origin, seen in parallel along (1, 1, 1), at the canvas's
// centre, one scene unit to the pixel.
RefPtr<CSceneObject> DiagonalCube(float edge, int16_t mode) {
  const auto holder = LitCubeScene(edge, {500, 500, 500}, 200);
  auto object = MakeRef<CSceneObject>(holder);
  object->SetRenderMode(mode, true);
  object->Offset(LongPoint{kSize / 2, kSize / 2});
  return object;
}

int64_t InkedPixels(const SceneCanvas& canvas) {
  int64_t inked = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) inked += canvas.At(x, y) != 0xFFFFFF;
  return inked;
}

TEST(ScenePicture, CubeAlongItsDiagonalCoversAHexagon) {
  const struct {
    int16_t mode;
    const char* name;
  } cases[] = {{kSceneModeFaces, "scene_cube_faces"}, {kSceneModeImage, "scene_cube_image"}};
  for (const auto& [mode, name] : cases) {
    SceneCanvas canvas(kSize, kSize);
    ASSERT_TRUE(canvas.context.SetFill(false, Defaults().blackFill));
    const float edge = 100;
    const auto cube = DiagonalCube(edge, mode);
    EXPECT_TRUE(cube->Draw(canvas.context, 0, 0));
    canvas.Save(name);
    // The outline of a cube seen along its diagonal is a regular hexagon of area sqrt(3) s^2.
    const double hexagon = std::sqrt(3.0) * edge * edge;
    EXPECT_NEAR(static_cast<double>(InkedPixels(canvas)), hexagon, hexagon * 0.02) << name;
    EXPECT_EQ(canvas.At(kSize / 2 - 80, kSize / 2), 0xFFFFFFu) << name;
  }
}

}  // namespace
}  // namespace crv
