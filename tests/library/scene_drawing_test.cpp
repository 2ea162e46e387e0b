// Scene objects as a caller meets them: in a drawing file, loaded and drawn through the exports.
#include <gtest/gtest.h>

#include "scene3d/objects/scene_object.h"
#include "support/library/library_fixture.h"
#include "support/library/sample_objects.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// The stored form of the sample cube, its middle at (5000, 5000).
Bytes CubeSceneObject() { return ItemsOf(*SampleCubeScene({5000, 5000})); }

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
