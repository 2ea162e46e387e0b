#include "scene3d/objects/source_nodes.h"

#include <gtest/gtest.h>

#include "model/objects/path_shape.h"
#include "model/primitives/rect_primitive.h"
#include "model/service_registry.h"
#include "scene3d/graph/material.h"
#include "scene3d/objects/scene_holder.h"
#include "support/model/scoped_registry.h"
#include "support/scene3d/scene_canvas.h"
#include "support/scene3d/test_object3d.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

TEST(SourceNodes, SceneLightTakesItsDrawingColourAtItsIntensity) {
  CSceneLight3D light;
  light.drawColour = RgbRecord(255, 128, 1);
  // Each channel is trunc(byte x intensity / 100), no brighter than full.
  const struct {
    uint8_t intensity;
    uint32_t bytes;
  } cases[] = {
      {50, 0x0000407Fu}, {100, 0x000180FFu}, {0, 0u}, {200, 0x0002FFFFu}, {255, 0x0002FFFFu}};
  for (const auto& c : cases) {
    light.intensity = c.intensity;
    light.ApplyColour();
    EXPECT_EQ(light.GetColourBytes(), c.bytes) << int{c.intensity};
  }
  light.PlaceBySceneSize(1000);
  EXPECT_EQ(light.GetVector(), (Vector3F{0, 0, 4000}));
}

TEST(SourceNodes, ThreeDColoursCarryTheLowByteOfTheRecordsWord) {
  // Red, green and blue from the colour, then byte 2 of the stored record.
  ColorRecord colour = RgbRecord(200, 100, 50);
  colour.aux = 0x77;
  colour.auxWord = 0x1234;
  EXPECT_EQ(ColorToRgbx(colour), (ColourBytes3D{200, 100, 50, 0x34}));
  CMaterial3D material;
  SetShape3DColor(material, colour);
  EXPECT_EQ(material.diffuseBytes, (ColourBytes3D{200, 100, 50, 0x34}));
  EXPECT_EQ(ColorToRgbx(RgbRecord(1, 2, 3)), (ColourBytes3D{1, 2, 3, 0}));
}

TEST(SourceNodes, SceneLightsOfAnyColourModelLoad) {
  CSceneLight3D light(7);
  light.drawColour = ColorRecord{.model = CM_CMYK, .data = {0, 100, 100, 0}};
  light.intensity = 80;
  light.direction = {1, 2, 3};
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(light.Write(stream)); });
  CSceneLight3D read;
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_EQ(read.lightValue, 7);
  EXPECT_EQ(read.intensity, 80);
  EXPECT_EQ(read.direction, light.direction);
  EXPECT_EQ(read.drawColour, light.drawColour);
  // A stated size that does not fit the colour is refused.
  Bytes wrong = body;
  wrong[36] = static_cast<uint8_t>(wrong[36] + 1);
  CSceneLight3D refused;
  ASSERT_TRUE(Read3D(wrong, [&](CObjectStream3D& stream) { EXPECT_FALSE(refused.Read(stream)); }));
}

TEST(SourceNodes, NodesWithoutADrawingObjectRoundTripAndBuildNothing) {
  CExtrudedObject3D extruded;
  extruded.extrudeDepth = 500;
  extruded.farScaleX = 0.5;
  extruded.extrudeDx = 100;
  size_t size = 0;
  const Bytes body =
      Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(extruded.Write(stream)); });
  size = body.size();
  EXPECT_EQ(size, 134u + 8 + 40);
  CExtrudedObject3D read;
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_EQ(read.extrudeDepth, 500);
  EXPECT_EQ(read.farScaleX, 0.5);
  EXPECT_EQ(read.extrudeDx, 100);
  EXPECT_FALSE(read.built);
  Box3D box;
  EXPECT_FALSE(read.GetBounds(box, 0));

  CRevolvedObject3D revolved;
  revolved.axisMode = 2;
  revolved.axisOffset = -40;
  const Bytes revolvedBody =
      Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(revolved.Write(stream)); });
  EXPECT_EQ(revolvedBody.size(), 134u + 8 + 12);
  CRevolvedObject3D back;
  ASSERT_TRUE(
      Read3D(revolvedBody, [&](CObjectStream3D& stream) { EXPECT_TRUE(back.Read(stream)); }));
  EXPECT_EQ(back.axisMode, 2);
  EXPECT_EQ(back.axisOffset, -40);
  EXPECT_EQ(back.sweepWord, 360);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

RefPtr<CDrawingObject> RectShape(const LongRect& rect) {
  return MakeRef<CPathShape>(MakeRef<CRectPrimitive>(rect, 0));
}

TEST(SourceNodes, PathShapesBecomeSolidsAboutTheOrigin) {
  // Extruded: centred on the origin, y turned upwards, pulled away along -z.
  CExtrudedObject3D extruded;
  extruded.sourceObject = RectShape({1000, 2000, 3000, 2600});
  extruded.extrudeDepth = 400;
  Box3D box;
  ASSERT_TRUE(extruded.GetBounds(box, 0));
  EXPECT_TRUE(extruded.built);
  EXPECT_EQ(box.minimum, (Vector3F{-1000, -300, -400}));
  EXPECT_EQ(box.maximum, (Vector3F{1000, 300, 0}));

  // Revolved about the outline's left edge (axis mode 1): a ring from radius 0 to 2000.
  CRevolvedObject3D revolved;
  revolved.sourceObject = RectShape({1000, 2000, 3000, 2600});
  ASSERT_TRUE(revolved.GetBounds(box, 0));
  EXPECT_EQ(box.maximum.x, 2000);
  EXPECT_EQ(box.minimum.x, -2000);
  EXPECT_EQ(box.maximum.y - box.minimum.y, 600);

  // A horizontal line is widened to two units before it is extruded.
  CExtrudedObject3D line;
  line.sourceObject = RectShape({0, 500, 100, 500});
  ASSERT_TRUE(line.GetBounds(box, 0));
  EXPECT_EQ(box.maximum.y - box.minimum.y, 2);
  EXPECT_EQ(box.maximum.x - box.minimum.x, 100);
  // Without a drawing object nothing is built, and every call tries again.
  CExtrudedObject3D empty;
  EXPECT_FALSE(empty.GetBounds(box, 0));
  EXPECT_FALSE(empty.built);
}

TEST(SourceNodes, TextIsExtrudedFromItsGlyphOutlines) {
  const ScopedRegistry registry;
  SceneCanvas canvas(100, 100);
  CExtrudedObject3D node;
  node.sourceObject = MakeRef<CTextObject>(TestPointText("HH", 1000));
  node.extrudeDepth = 400;
  Box3D box;
  // The outlines are collected through the task's rendering context; without one nothing builds.
  SetTaskRenderContext(nullptr);
  EXPECT_FALSE(node.GetBounds(box, 0));
  EXPECT_FALSE(node.built);
  SetTaskRenderContext(&canvas.context);
  const bool bounded = node.GetBounds(box, 0);
  SetTaskRenderContext(nullptr);
  ASSERT_TRUE(bounded);
  EXPECT_TRUE(node.built);
  // Two capital H of a 1000-unit font: about 1.3 em wide and 0.7 em high, centred on the
  // origin and pulled 400 units along -z.
  EXPECT_NEAR(box.minimum.x, -box.maximum.x, 1);
  EXPECT_NEAR(box.minimum.y, -box.maximum.y, 1);
  EXPECT_GT(box.maximum.x - box.minimum.x, 1100);
  EXPECT_LT(box.maximum.x - box.minimum.x, 1500);
  EXPECT_GT(box.maximum.y - box.minimum.y, 600);
  EXPECT_LT(box.maximum.y - box.minimum.y, 800);
  EXPECT_EQ(box.minimum.z, -400);
  EXPECT_EQ(box.maximum.z, 0);
}

}  // namespace
}  // namespace crv
