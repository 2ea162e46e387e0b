/*
 * Checks scene objects and the holders that carry their 3D scene, mostly by writing an object to
 * bytes, reading it back and writing it again, or by drawing into a small canvas. Written and Read
 * form the round trip, and the second writing must match the first. Holders are reference counted
 * and shared between copies, so some tests drop their local reference before writing, which leaves
 * the objects as the owners. The later tests start from one cube whose 2D units equal scene units,
 * so projections, bounds and turns can be compared with plain numbers.
 */
#include "scene3d/objects/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/byte_stream.h"
#include "model/object_factory.h"
#include "model/riff/riff_stream.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/pens.h"
#include "render/attributes/readers.h"
#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/group3d.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/objects/scene_services.h"
#include "scene3d/solids/mesh.h"
#include "support/model/scoped_registry.h"
#include "support/render/pixel_device.h"
#include "support/scene3d/probe_geometry.h"
#include "support/scene3d/scene_canvas.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// Members are built in declaration order before the constructor body runs, so the defaults come
// first and the registry is ready when the scene services are entered in it.
class SceneObject : public testing::Test {
 protected:
  SceneObject() { RegisterSceneServices(registry_.registry()); }

  // Through plain pointers, so that only the objects' own holders count as their owners.
  static Bytes Written(std::initializer_list<CSceneObject*> objects) {
    return WrittenItems([&](CRiffStream& stream) {
      for (CSceneObject* object : objects) EXPECT_TRUE(object->Write(stream));
    });
  }
  // Takes what Read returns, so that a test can write the objects again and compare the bytes with
  // the first writing.
  static Bytes Written(const std::vector<RefPtr<CSceneObject>>& objects) {
    return WrittenItems([&](CRiffStream& stream) {
      for (const auto& object : objects) EXPECT_TRUE(object->Write(stream));
    });
  }
  // Reads objects until no further tag is found and expects each read to give the result in good.
  // The loop ends after a failed read, because the stream need not stand at the start of another
  // object then; the objects read before it are still returned.
  static std::vector<RefPtr<CSceneObject>> Read(const Bytes& items, bool good = true) {
    std::vector<RefPtr<CSceneObject>> objects;
    MemoryStreamReader reader(ItemFile(items));
    EXPECT_TRUE(reader.EnterFirstChunk());
    while (const auto tag = reader.stream().ReadTag()) {
      EXPECT_EQ(*tag, kTagObjectFrame);
      RefPtr<CDrawingObject> object;
      const bool read = ReadDrawingObject(reader.stream(), object);
      EXPECT_EQ(read, good);
      if (!read) break;
      // The cast gives null for an object of another class, which the next check reports.
      objects.push_back(DynamicRefCast<CSceneObject>(object));
      EXPECT_TRUE(objects.back());
    }
    return objects;
  }

  ScopedRealDefaults defaults_;
  ScopedRegistry registry_;
};

TEST_F(SceneObject, NewObjectStoresNoModeAndAnInvisibleLineStyle) {
  const auto object = MakeRef<CSceneObject>();
  EXPECT_EQ(object->renderMode(), kSceneModeDefault);
  ASSERT_TRUE(object->GetLineStyle());
  EXPECT_EQ(object->GetLineStyle()->kind, LS_NONE);
  const Bytes items = Written({object.get()});
  // Frame, unshared, the registered class and its service id first.
  EXPECT_EQ(Bytes(items.begin(), items.begin() + 16),
            FromHex("500000c0 00000000 900000 88 01001b00"));
  const auto read = Read(items);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->renderMode(), kSceneModeDefault);
  EXPECT_FALSE(read[0]->holder());
  EXPECT_FALSE(read[0]->attributes().fill);
  EXPECT_EQ(read[0]->GetLineStyle()->kind, LS_NONE);
  // A second writing must give the same bytes, so a stored value that reading altered shows up
  // here even without a check of its own.
  EXPECT_EQ(Written(read), items);
}

TEST_F(SceneObject, FactoryMakesTheClassThatTheTagNames) {
  // Each string is the four-byte sharing mark and then the class tag. Tags starting with 90 and 92
  // are accepted when the last byte is 88, and 80 in that place is refused. The last case ends
  // after two bytes, before even the first value is complete.
  const struct {
    const char* ahead;
    bool made;
  } cases[] = {{"00000000 90000088", true},
               {"00000000 92000088", true},
               {"00000000 90000080", false},
               {"0000", false}};
  for (const auto& [ahead, made] : cases) {
    MemoryStreamReader reader(ItemFile(FromHex(ahead)));
    ASSERT_TRUE(reader.EnterFirstChunk());
    EXPECT_EQ(CreateSceneObjectFromStream(reader.stream()) != nullptr, made) << ahead;
  }
}

TEST_F(SceneObject, RenderModesChooseTheirRenderTypes) {
  // Several modes lead to one type: 3 and 4 give 3, 16 and 512 give 4, 32 and 256 give 5. The 7 in
  // the last row is none of the other modes listed and gives 3 as well.
  const struct {
    int16_t mode;
    int16_t type;
  } cases[] = {{1, 0}, {2, 1}, {3, 3}, {4, 3}, {16, 4}, {32, 5}, {256, 5}, {512, 4}, {7, 3}};
  for (const auto& [mode, type] : cases) EXPECT_EQ(RenderTypeForMode(mode), type) << mode;
}

TEST_F(SceneObject, CopiesShareOneHolderWrittenOnce) {
  auto holder = MakeRef<CSceneHolder>();
  holder->scene().SetRoot(MakeRef<CShape3D>());
  const auto first = MakeRef<CSceneObject>(holder);
  const auto second = MakeRef<CSceneObject>(*first);
  // SetRenderMode returns the mode it replaces. At this point both objects and the local variable
  // refer to one holder, so the change must not reach the others.
  ASSERT_EQ(first->SetRenderMode(kSceneModeWireframe, false), kSceneModeDefault);
  // Changing the mode made the first object's holder its own.
  EXPECT_NE(first->holder(), second->holder());
  const auto shared = MakeRef<CSceneObject>(*second);
  // Drops the local reference, so that second and shared are the only owners of their holder when
  // they are written.
  holder = nullptr;
  const Bytes items = Written({second.get(), shared.get()});
  // The second holder structure is only its tags and a back-reference.
  const Bytes reference = FromHex("940000c0 feffffff 950000c0");
  EXPECT_NE(std::search(items.begin(), items.end(), reference.begin(), reference.end()),
            items.end());
  const auto read = Read(items);
  ASSERT_EQ(read.size(), 2u);
  ASSERT_TRUE(read[0]->holder());
  // Reading restores the sharing too: both objects point at the same holder, not at two equal
  // ones.
  EXPECT_EQ(read[0]->holder(), read[1]->holder());
  EXPECT_TRUE(read[0]->holder()->scene().GetRoot());
  EXPECT_EQ(Written(read), items);

  // A holder whose scene record is cut short fails the object's read.
  auto lone = MakeRef<CSceneObject>(MakeRef<CSceneHolder>());
  lone->holder()->scene().SetRoot(MakeRef<CShape3D>());
  Bytes damaged = Written({lone.get()});
  const Bytes scene = FromHex("3c1000c0");
  const auto at = std::search(damaged.begin(), damaged.end(), scene.begin(), scene.end());
  ASSERT_NE(at, damaged.end());
  // Keeps 40 bytes counted from the scene tag, the tag's own four included, and drops the rest, so
  // the data runs out inside the scene.
  damaged.erase(at + 40, damaged.end());
  Read(damaged, false);
}

TEST_F(SceneObject, DashesAreDroppedAndPatternedFillsDrawFaces) {
  const auto object = MakeRef<CSceneObject>(MakeRef<CSceneHolder>());
  // The style reaches the object as serialized bytes in a record with code 192. The object keeps
  // the class of the line style but stores 0 as its dash style.
  ByteWriter pen;
  ASSERT_TRUE(CDashedLineStyle(kBlackColor, 3).Write(pen));
  const AttributeRecord dashed{.code = 192, .data = pen.bytes()};
  object->SetLineStyle(&dashed, 0);
  const auto* style = dynamic_cast<const CDashedLineStyle*>(object->GetLineStyle());
  ASSERT_TRUE(style);
  EXPECT_EQ(style->dashStyle, 0);
  object->SetRenderMode(kSceneModeWireframe, false);
  ASSERT_TRUE(Defaults().blackFill && Defaults().noFill);
  // A black fill, passed as a record with code 194, does not change the render mode chosen before
  // it: the object stays in wireframe.
  ByteWriter solid;
  ASSERT_TRUE(Defaults().blackFill->Write(solid));
  const AttributeRecord solidFill{.code = 194, .data = solid.bytes()};
  object->SetFill(&solidFill, 0);
  EXPECT_EQ(object->renderMode(), kSceneModeWireframe);
}

TEST(SceneHolderEx, StartsWithTheDefaultViewAndAsksForATolerance) {
  ScopedRealDefaults defaults;
  CSceneHolderEx holder;
  EXPECT_EQ(holder.scene().camera().eye, (Vector3F{0, 0, 1000}));
  EXPECT_EQ(holder.scene().camera().up, (Vector3F{0, 1, 0}));
  EXPECT_EQ(holder.tolerance(), -1);
  EXPECT_EQ(holder.colorFactor(), 0.0);
  EXPECT_TRUE(holder.NeedsNewTolerance(1000));
  // The rows agree with the test |asked - stored| >= stored / 10 in whole numbers. For a stored
  // 1000 the limit is 100: 901 differs by 99 and needs nothing new, 900 differs by 100 and does.
  // For a stored 5 the limit is 5 / 10 = 0, so even an equal request needs a new tolerance.
  const struct {
    int32_t stored;
    int32_t asked;
    bool needs;
  } cases[] = {
      {1000, 1000, false}, {1000, 1101, true}, {1000, 901, false}, {1000, 900, true}, {5, 5, true}};
  for (const auto& [stored, asked, needs] : cases) {
    holder.SetTolerance(stored);
    EXPECT_EQ(holder.NeedsNewTolerance(asked), needs) << stored << " " << asked;
  }
}

TEST(SceneHolder, BitFifteenOfTheDrawFlagsHandsTheFacesOutFromLastToFirst) {
  // Two squares about the origin, one behind the other, seen along -z: the near one red, the
  // far one blue.
  CSceneHolder holder;
  auto group = MakeRef<CGroup3D>();
  const struct {
    float z;
    ColourBytes3D colour;
  } squares[] = {{10, {255, 0, 0, 0}}, {-10, {0, 0, 255, 0}}};
  for (const auto& [z, colour] : squares) {
    auto appearance = MakeRef<CBaseAppearance3D>();
    appearance->color1 = colour;
    appearance->Update();
    auto shape = MakeRef<CShape3D>();
    shape->SetGeometry(MakeRef<CProbeFace3D>(
        std::vector<Vector3F>{{-5, -5, z}, {5, -5, z}, {5, 5, z}, {-5, 5, z}}));
    shape->SetAppearance(appearance);
    ASSERT_TRUE(group->AddChild(shape));
  }
  holder.scene().SetRoot(group);
  ViewAlongMinusZ(holder.scene(), 40);
  // Without the bit the near red square covers the far blue one. With 0x8000 the order is
  // reversed, the far square is painted last and its blue ends up on top.
  const struct {
    uint16_t flags;
    uint32_t shown;
  } cases[] = {{0, 0x00FF0000}, {0x8000, 0x000000FF}};
  for (const auto& [flags, shown] : cases) {
    SceneCanvas canvas(40, 40);
    ASSERT_TRUE(holder.Draw(canvas.context, flags, kRenderTypeFaces));
    // The mask removes the top byte and leaves red in bits 16 to 23 and blue in bits 0 to 7.
    EXPECT_EQ(canvas.At(2, 2) & 0x00FFFFFF, shown) << flags;
  }
}

TEST(SceneHolderEx, FollowsTheFillColourOnlyWhenItChanges) {
  SceneCanvas canvas(40, 40);
  // Without a root nothing is drawn, and nothing clears the scene's flags.
  CSceneHolderEx holder;
  holder.SetUniformAppearance(true, false);
  // A borrowed pointer into the holder's appearance. It is used only up to the next call of
  // SetUniformAppearance, which may put another appearance in its place.
  auto* material = dynamic_cast<CMaterial3D*>(holder.appearance().get());
  ASSERT_TRUE(material);
  // Half of the grey fill's 128 gives the ambient 64 expected below.
  holder.SetColorFactor(0.5);
  ASSERT_TRUE(canvas.context.SetFill(false, Defaults().greyFill));
  // Clearing the flags by hand makes the check after drawing show what Draw itself did: it took
  // over the grey fill and marked the list as changed.
  holder.scene().flags = 0;
  ASSERT_TRUE(holder.Draw(canvas.context, 0, kRenderTypeFaces));
  EXPECT_TRUE(holder.scene().flags & SCENE_LIST_CHANGED);
  EXPECT_EQ(material->diffuseBytes, (ColourBytes3D{128, 128, 128, 0}));
  // The colour factor scales the ambient colour.
  EXPECT_EQ(material->color1, (ColourBytes3D{64, 64, 64, 0}));
  // Drawing with the same fill again must leave the flag clear; otherwise every redraw would count
  // as a change to the scene.
  holder.scene().flags = 0;
  ASSERT_TRUE(holder.Draw(canvas.context, 0, kRenderTypeFaces));
  EXPECT_FALSE(holder.scene().flags & SCENE_LIST_CHANGED);

  // The second colour is the specular colour the shading uses.
  holder.SetAppearanceSecondColor(RgbRecord(255, 0, 51));
  EXPECT_EQ(material->specularBytes, (ColourBytes3D{255, 0, 51, 0}));
  EXPECT_EQ(material->specular.x, 1);
  EXPECT_EQ(material->specular.y, 0);
  // 51 / 255 is 0.2, which a float cannot hold exactly, hence the tolerance. The bytes 255 and 0
  // map to exactly 1 and 0.
  EXPECT_NEAR(material->specular.z, 0.2, 1e-6);

  holder.scene().SetRoot(MakeRef<CShape3D>());
  holder.SetUniformAppearance(true, true);
  // The copy has an appearance of its own, and its root must refer to that one. A root still tied
  // to the source's appearance would not follow colour changes made through the copy.
  const CSceneHolderEx copy(holder);
  ASSERT_TRUE(copy.appearance());
  EXPECT_NE(copy.appearance(), holder.appearance());
  EXPECT_EQ(copy.scene().GetRoot()->appearance(), copy.appearance());
}

TEST_F(SceneObject, UniformAppearanceIsTakenFromTheRoot) {
  auto holder = MakeRef<CSceneHolderEx>();
  holder->scene().SetRoot(MakeRef<CShape3D>());
  holder->SetUniformAppearance(true, false);
  ASSERT_TRUE(holder->uniformAppearance());
  EXPECT_EQ(holder->scene().GetRoot()->appearance(), holder->appearance());
  const auto object = MakeRef<CSceneObject>(holder);
  holder = nullptr;
  const Bytes items = Written({object.get()});
  // These bytes are the tag 0x80001140, which must not occur in the output. After reading, the
  // holder's appearance is the very object that hangs on the root, as the pointer comparison below
  // shows.
  const Bytes group = FromHex("401100 80");
  EXPECT_EQ(std::search(items.begin(), items.end(), group.begin(), group.end()), items.end());
  const auto read = Read(items);
  ASSERT_EQ(read.size(), 1u);
  auto* ex = dynamic_cast<CSceneHolderEx*>(read[0]->holder().get());
  ASSERT_TRUE(ex);
  ASSERT_TRUE(ex->appearance());
  EXPECT_EQ(ex->appearance(), ex->scene().GetRoot()->appearance());
  EXPECT_EQ(Written(read), items);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// An object showing a cube of edge 40 about the origin, seen along -z in parallel, with 2D units
// equal to scene units and y growing downwards.
RefPtr<CSceneObject> CubeObject() {
  auto mesh = MakeRef<CMesh3D>();
  // The square lies at z = -20 and is pulled 40 units along z, so the solid runs from -20 to 20 on
  // each axis, with caps closing both ends.
  const std::vector<Vector3F> square{
      {-20, -20, -20}, {20, -20, -20}, {20, 20, -20}, {-20, 20, -20}};
  EXPECT_TRUE(ExtrudeToMesh(square, {0, 0, 40}, {.caps = true}, *mesh));
  auto root = MakeRef<CShape3D>();
  root->SetGeometry(mesh);
  auto holder = MakeRef<CSceneHolder>();
  CScene3D& scene = holder->scene();
  scene.SetRoot(std::move(root));
  CCamera3D& camera = scene.EditCamera();
  camera.eye = {0, 0, 1000};
  camera.SetViewSize(200);
  camera.SetMode(CAMERA_PARALLEL);
  // The negative height turns y over, so the scene point (10, 5, 0) lands on (10, -5). A view size
  // of 200 shown over 200 units keeps the scale at one to one.
  scene.SetSceneViewSize(0, 0, 200, -200);
  return MakeRef<CSceneObject>(holder);
}

// Applies the root's transform to a copy of the point. This shows how far turns and mirrors of the
// object have moved the scene itself, with the camera left out.
Vector3F Turned(const CSceneObject& object, Vector3F point) {
  TransformPointInPlace3D(point, object.holder()->scene().GetRoot()->transform());
  return point;
}

void ExpectNear(const Vector3F& a, const Vector3F& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(SceneObject, EveryTruncationEndsCleanly) {
  const auto object = CubeObject();
  object->holder()->scene().AddListMember(MakeRef<CDirectionalLight3D>());
  object->holder()->scene().GetRoot()->SetAppearance(MakeRef<CMaterial3D>());
  const Bytes items = Written({object.get()});
  // A step of 3 is no multiple of four, so the cuts fall at every offset within a four-byte value,
  // not just between values.
  for (size_t size = 0; size + 4 < items.size(); size += 3) {
    MemoryStreamReader reader(
        ItemFile(Bytes(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(size))));
    ASSERT_TRUE(reader.EnterFirstChunk());
    // With too few bytes for a tag there is no object to try.
    if (!reader.stream().ReadTag()) continue;
    RefPtr<CDrawingObject> read;
    // A read must fail only when more than the last eight bytes are missing. With eight or fewer
    // gone, either result is accepted.
    EXPECT_FALSE(ReadDrawingObject(reader.stream(), read) && read && size < items.size() - 8)
        << size;
  }
}

TEST(SceneObjectDrawing, RenderModeFillAndFlagsChooseTheRenderType) {
  // Lines replace the mode's own type when there is no fill, in the default and the smooth image
  // mode, and when the state is 0x000F0000, even with a fill. Otherwise the mode decides, and the
  // default mode with a fill draws faces.
  const struct {
    int16_t mode;
    bool filled;
    uint32_t state;
    int16_t type;
  } cases[] = {
      {kSceneModeDefault, true, 0, kRenderTypeFaces},
      {kSceneModeFaces, true, 0, kRenderTypeFaces},
      {kSceneModeDefault, false, 0, kRenderTypeLines},
      {kSceneModeWireframe, true, 0, kRenderTypeLines},
      {kSceneModeBoxes, true, 0, kRenderTypeBoxes},
      {kSceneModeImageToo, true, 0, kRenderTypeImage},
      {kSceneModeSmoothImage, false, 0, kRenderTypeLines},
      {kSceneModeDefault, true, 0x000F0000, kRenderTypeLines},
  };
  for (const auto& [mode, filled, state, type] : cases) {
    SceneCanvas canvas(40, 40);
    ASSERT_TRUE(canvas.context.SetFill(false, filled ? Defaults().blackFill : Defaults().noFill));
    // The probe notes the render type it is drawn with. The test holds its own reference, so the
    // geometry can still be examined after the root has moved into the scene.
    auto geometry = MakeRef<CProbeFace3D>(std::vector<Vector3F>{{0, 0, 0}, {9, 0, 0}, {9, 9, 0}});
    auto root = MakeRef<CShape3D>();
    root->SetGeometry(geometry);
    root->SetAppearance(MakeRef<CMaterial3D>());
    auto holder = MakeRef<CSceneHolder>();
    holder->scene().SetRoot(std::move(root));
    CCamera3D& camera = holder->scene().EditCamera();
    camera.eye = {0, 0, 1000};
    camera.SetViewSize(200);
    camera.SetMode(CAMERA_PARALLEL);
    holder->scene().SetSceneViewSize(0, 0, 200, -200);
    CSceneObject object(holder);
    object.SetRenderMode(mode, false);
    // The cast discards the result of drawing; the test judges only the type that reached the
    // geometry.
    static_cast<void>(object.DrawContent(canvas.context, state));
    // Calling back() on an empty container is undefined, so this check has to stop the test first.
    ASSERT_FALSE(geometry->modes.empty()) << mode;
    EXPECT_EQ(geometry->modes.back(), type) << mode << " " << filled << " " << state;
  }
}

TEST_F(SceneObject, HolderProjectsPointsAndAxisHandles) {
  const auto object = CubeObject();
  CSceneHolder& holder = *object->holder();
  Vector3F pivot;
  ASSERT_TRUE(holder.GetScenePivot(pivot));
  EXPECT_EQ(pivot, (Vector3F{0, 0, 0}));
  LongPoint projected;
  ASSERT_TRUE(holder.ProjectPoint({10, 5, 0}, projected, Stage3D::World));
  // y grows downwards in the object's 2D coordinates.
  EXPECT_EQ(projected, (LongPoint{10, -5}));
  std::array<LongPoint, 3> handles;
  std::array<int16_t, 3> sides;
  ASSERT_TRUE(holder.GetAxisHandles(handles, &sides, true));
  // The handles lie half an edge, 20 units, from the pivot. The y handle is at -20 because up in
  // the scene is negative in 2D.
  EXPECT_EQ(handles[0], (LongPoint{20, 0}));
  EXPECT_EQ(handles[1], (LongPoint{0, -20}));
  EXPECT_EQ(sides, (std::array<int16_t, 3>{1, 1, 1}));
  EXPECT_FALSE(holder.RemoveListMember(0));
  holder.scene().AddListMember(MakeRef<CDirectionalLight3D>());
  // GetLight gives null for a plain directional light although it is in the list, while
  // RemoveListMember takes any index that the list holds.
  EXPECT_EQ(holder.GetLight(0), nullptr);
  EXPECT_TRUE(holder.RemoveListMember(0));
  EXPECT_TRUE(holder.scene().list().empty());
}

TEST_F(SceneObject, BoundsAreTheProjectedBox) {
  const auto object = CubeObject();
  EXPECT_EQ(object->GetPathBounds(), (LongRect{-20, -20, 20, 20}));
}

TEST_F(SceneObject, AWideOutlineWidensTheDrawnBoundsOfTheBoxModes) {
  const auto object = CubeObject();
  CGeometricLineStyle wide;
  // A width of 10 puts 5 units outside each edge. The checks below ask for at least 4, which
  // leaves one unit for rounding.
  wide.widths[0] = wide.widths[1] = 10;
  ByteWriter written;
  ASSERT_TRUE(wide.Write(written));
  const AttributeRecord record{.code = 192, .data = written.bytes()};
  object->SetLineStyle(&record, 0);
  const LongRect box{-20, -20, 20, 20};
  // The path bounds leave the outline out; only the drawn bounds grow with it.
  ASSERT_EQ(object->GetPathBounds(), box);
  // The boxes are drawn with the object's outline, so its width counts in every mode that
  // outlines them, the box mode among them.
  for (const int16_t mode : {kSceneModeBoxes, kSceneModeWireframe, kSceneModeDefault}) {
    object->SetRenderMode(mode, false);
    const LongRect drawn = object->GetDrawnBounds();
    EXPECT_LE(drawn.left, box.left - 4) << mode;
    EXPECT_GE(drawn.right, box.right + 4) << mode;
    EXPECT_LE(drawn.top, box.top - 4) << mode;
    EXPECT_GE(drawn.bottom, box.bottom + 4) << mode;
  }
}

TEST_F(SceneObject, TurnsAndMirrorsTurnTheSceneAndKeepTheFrameUpright) {
  const auto rotated = CubeObject();
  // The angle is in tenths of a degree, so 900 is a quarter turn. In 2D it takes (1, 0) to (0, 1),
  // which is (0, -1) in the scene, where y points up. The turn goes into the scene's root, and the
  // object's own transform stays untouched.
  rotated->Rotate({0, 0}, 900);
  ExpectNear(Turned(*rotated, {1, 0, 0}), {0, -1, 0});
  EXPECT_TRUE(rotated->IsUntransformed());

  const auto mirrored = CubeObject();
  const LongRect before = mirrored->GetDrawnBounds();
  // The mirror in x is carried out as a half turn about the y axis: x and z both change sign, so
  // the solid is turned round and not inside out.
  mirrored->ScaleAbout({0, 0}, -1, 1);
  EXPECT_EQ(mirrored->GetDrawnBounds(), before);
  ExpectNear(Turned(*mirrored, {1, 0, 0}), {-1, 0, 0});
  ExpectNear(Turned(*mirrored, {0, 0, 1}), {0, 0, -1});

  const auto set = CubeObject();
  CObjectTransform quarter;
  // A quarter turn given as a matrix also moves into the root, which leaves b and c of the
  // object's own matrix at 0.
  quarter.matrix = {.a = 0, .b = 1, .c = -1, .d = 0};
  set->SetTransform(quarter);
  EXPECT_EQ(set->GetTransform().matrix.b, 0);
  EXPECT_EQ(set->GetTransform().matrix.c, 0);
  const Vector3F x = Turned(*set, {1, 0, 0});
  // The absolute value accepts a quarter turn in either direction.
  EXPECT_NEAR(std::fabs(x.y), 1, 1e-4);
  EXPECT_NEAR(x.x, 0, 1e-4);

  CObjectTransform enveloped;
  // One envelope item is enough for SetTransform to leave the object untransformed.
  enveloped.envelopes.items.emplace_back();
  const auto ignored = CubeObject();
  ignored->SetTransform(enveloped);
  EXPECT_TRUE(ignored->IsUntransformed());
}

}  // namespace
}  // namespace crv
