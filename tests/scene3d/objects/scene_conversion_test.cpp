/*
 * Tests the conversion of a 3D scene into flat drawing objects, from a single face up to a whole
 * transfer block. A face's polygons become one filled path shape, a scene object becomes a list of
 * such shapes, and a memory block is read, converted and written to a new block. The lit cube seen
 * along its diagonal serves as the common model because exactly three of its faces show, which
 * fixes the expected counts. One test draws the scene and its shapes on two canvases and compares
 * pixels.
 */
#include "scene3d/objects/scene_conversion.h"

#include <gtest/gtest.h>

#include "crvrendr/system.h"
#include "model/attribute_block.h"
#include "model/memory_transfer.h"
#include "model/object_list.h"
#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "paint/fill.h"
#include "render/attributes/plain_fills.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/objects/scene_object.h"
#include "scene3d/objects/scene_services.h"
#include "scene3d/solids/mesh.h"
#include "support/model/scoped_registry.h"
#include "support/scene3d/lit_cube.h"
#include "support/scene3d/scene_canvas.h"

namespace crv {
namespace {

// A lit cube of edge 100 seen in parallel along (1, 1, 1): three faces show.
RefPtr<CSceneObject> DiagonalCube(int16_t mode) {
  const auto holder = LitCubeScene(100, {500, 500, 500}, 200);
  auto object = MakeRef<CSceneObject>(holder);
  object->SetRenderMode(mode, true);
  return object;
}

CElementList Squares(size_t count) {
  CElementList list;
  for (size_t i = 0; i < count; ++i) {
    // Squares are 5 wide and start 10 apart, so they do not touch; the third spans 20 to 25, the
    // right edge that the bounds check expects.
    const auto d = static_cast<int32_t>(10 * i);
    const LongPoint square[] = {{d, d}, {d + 5, d}, {d + 5, d + 5}, {d, d + 5}};
    list.elements.push_back(InitPointElement(GraphicElementKind::Polyline, square, true, 0, 0));
  }
  return list;
}

const CFill* FillOf(const CDrawingObject& object) { return object.realized().fill.get(); }

TEST(SceneConversion, AFaceBecomesAClosedFilledPathShape) {
  const ScopedRealDefaults defaults;
  CObjectList list;
  LongRect bounds = kEmptyLongRect;
  EmitSceneData data{.list = &list, .bounds = &bounds};
  const float colour[3] = {1.0f, 0.5f, 0.0f};
  // Each call adds one shape to the list, however many polygons the face has: one polygon gives a
  // plain polygon primitive, three give a compound with three parts.
  for (const size_t polygons : {1u, 3u}) {
    CElementList face = Squares(polygons);
    ASSERT_TRUE(EmitSceneFace(face, colour, data));
  }
  ASSERT_EQ(list.size(), 2u);
  const auto* poly = dynamic_cast<const CPolyPrimitive*>(GetShapePrimitive(list[0].get()));
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->GetPointCount(), 4);
  const auto* compound = dynamic_cast<const CCompoundPrimitive*>(GetShapePrimitive(list[1].get()));
  ASSERT_TRUE(compound);
  EXPECT_EQ(compound->objects().size(), 3u);
  // An open shape would refuse its fill.
  for (size_t i = 0; i < list.size(); ++i) {
    ASSERT_TRUE(FillOf(*list[i]));
    // The colour parts are scaled by 255 and cut off, not rounded: 0.5 * 255 = 127.5 gives 127.
    EXPECT_EQ(FillOf(*list[i])->GetColor(), RgbRecord(255, 127, 0));
  }
  EXPECT_LE(bounds.left, 0);
  EXPECT_GE(bounds.right, 25);
}

TEST(SceneConversion, TheRenderModeChoosesTheShapesFills) {
  SceneCanvas canvas(240, 240);
  const CSolidFill red(RgbRecord(255, 0, 0));
  const auto redRecord = AttributeRecordOf<CFill>(&red, kAttributeCodeFill);
  ASSERT_TRUE(redRecord);
  const struct {
    int16_t mode;
    bool allRed;
  } cases[] = {{kSceneModeFaces, true}, {kSceneModeDefault, false}};
  for (const auto& [mode, allRed] : cases) {
    auto object = DiagonalCube(mode);
    object->SetFill(&*redRecord, 0);
    const auto shapes = object->ConvertToDrawingObjects(canvas.context);
    ASSERT_TRUE(shapes) << mode;
    // Hidden faces yield no shapes, so three of the cube's six remain in both modes.
    ASSERT_EQ(shapes->size(), 3u) << mode;
    // From here on this count hides the fill of the same name. Each comparison adds 0 or 1. In
    // kSceneModeFaces the object's own fill colours all faces; in the default mode none of them
    // takes it.
    size_t red = 0;
    for (size_t i = 0; i < shapes->size(); ++i) {
      ASSERT_TRUE(FillOf(*(*shapes)[i]));
      red += FillOf(*(*shapes)[i])->GetColor() == RgbRecord(255, 0, 0);
    }
    EXPECT_EQ(red, allRed ? 3u : 0u) << mode;
  }
  CSceneObject empty;
  // An object without a scene converts to nothing.
  EXPECT_FALSE(empty.ConvertToDrawingObjects(canvas.context));
}

TEST(SceneConversion, TheShapesDrawAsTheSceneDoes) {
  for (const int16_t mode : {kSceneModeFaces, kSceneModeDefault}) {
    SceneCanvas scene(240, 240);
    SceneCanvas shapes(240, 240);
    scene.canvas.Fill(0x00FFFFFF);
    shapes.canvas.Fill(0x00FFFFFF);
    const auto object = DiagonalCube(mode);
    // Moves the cube to the middle of the 240 by 240 canvas. The conversion comes later, so the
    // shapes have to carry this offset themselves when they are drawn at (0, 0).
    object->Offset(LongPoint{120, 120});
    ASSERT_TRUE(scene.context.SetFill(false, Defaults().blackFill));
    ASSERT_TRUE(object->Draw(scene.context, 0, 0)) << mode;
    scene.Save("conversion_scene_" + std::to_string(mode));
    const auto converted = object->ConvertToDrawingObjects(shapes.context);
    ASSERT_TRUE(converted) << mode;
    for (size_t i = 0; i < converted->size(); ++i)
      ASSERT_TRUE((*converted)[i]->Draw(shapes.context, 0, 0)) << mode;
    shapes.Save("conversion_shapes_" + std::to_string(mode));
    // Away from the faces' edges both pictures hold the same colour.
    size_t inked = 0;
    size_t differing = 0;
    for (int y = 2; y < 238; ++y) {
      for (int x = 2; x < 238; ++x) {
        // A pixel counts only if the 5 by 5 block around it has one colour in the scene's picture,
        // which leaves out edges. Starting at 2 and ending at 237 keeps that block on the canvas.
        bool uniform = true;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            uniform = uniform && scene.At(x + dx, y + dy) == scene.At(x, y);
        if (!uniform) continue;
        inked += scene.At(x, y) != 0x00FFFFFFu;
        differing += scene.At(x, y) != shapes.At(x, y);
      }
    }
    // Two blank pictures would also agree, so enough coloured pixels must have been compared.
    EXPECT_GT(inked, 1000u) << mode;
    EXPECT_EQ(differing, 0u) << mode;
  }
}

TEST(SceneConversion, ATransferBlockKeepsItsOtherObjectsAndGainsTheFaces) {
  SceneCanvas canvas(240, 240);
  ScopedRegistry registry;
  // The block is read back into objects, so the scene classes must be registered before the
  // conversion runs.
  RegisterSceneServices(registry.registry());
  CObjectList objects;
  const LongPoint triangle[] = {{0, 0}, {100, 0}, {0, 100}};
  objects.AddTail(MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(1, triangle, true)));
  objects.AddTail(DiagonalCube(kSceneModeDefault));
  HGLOBAL block = 0;
  ASSERT_TRUE(WriteObjectsToMemory(block, 0x3000, 0, 0, objects));
  const HGLOBAL converted = ReadAndConvert3DScene(block);
  ASSERT_NE(converted, 0);
  CObjectList read;
  ASSERT_TRUE(ReadObjectsFromMemory(converted, read));
  // The triangle stays one object and the cube turns into its three visible faces: 1 + 3 = 4.
  ASSERT_EQ(read.size(), 4u);
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i]->kind(), ObjectKind::PathShape);
  EXPECT_TRUE(dynamic_cast<const CPolyPrimitive*>(GetShapePrimitive(read[0].get())));
  // The conversion answers a new block and leaves the one passed in to the caller, so both are
  // freed here.
  GlobalFree(converted);
  GlobalFree(block);
  EXPECT_EQ(ReadAndConvert3DScene(0), 0);
}

}  // namespace
}  // namespace crv
