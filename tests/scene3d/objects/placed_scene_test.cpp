/*
 * Tests scene objects that remember a placement: how perspective sets the camera, how quality and
 * root type choose a tolerance, how settings and shared placements are stored, and how a reset
 * returns to the placement. The fixture registers the scene services so that the reader can create
 * these classes. Objects written by one call share a stream, which lets a placement be stored once
 * and referred to later. The last test reads scenes from drawing files, writes them back and
 * compares the bytes, then cuts the frames short.
 */
#include "scene3d/objects/placed_scene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/byte_order.h"
#include "model/object_factory.h"
#include "model/riff/riff_stream.h"
#include "scene3d/graph/camera.h"
#include "scene3d/objects/scene_services.h"
#include "scene3d/solids/mesh.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"
#include "support/render/pixel_device.h"
#include "support/test_files.h"

namespace crv {
namespace {

class PlacedScene : public testing::Test {
 protected:
  // Reading looks classes up in the registry, so the services have to be there before any test
  // reads an object. The members are built before this body runs.
  PlacedScene() { RegisterSceneServices(registry_.registry()); }

  // The objects go into a single stream in the order given. Separate calls would not share a
  // placement.
  static Bytes Written(std::initializer_list<CDrawingObject*> objects) {
    return WrittenItems([&](CRiffStream& stream) {
      for (CDrawingObject* object : objects) EXPECT_TRUE(object->Write(stream));
    });
  }
  // Reads until no tag is left or an object fails. A failure just ends the list early, so callers
  // check the size before they use the result.
  static std::vector<RefPtr<CDrawingObject>> Read(const Bytes& items) {
    std::vector<RefPtr<CDrawingObject>> objects;
    MemoryStreamReader reader(ItemFile(items));
    EXPECT_TRUE(reader.EnterFirstChunk());
    while (const auto tag = reader.stream().ReadTag()) {
      EXPECT_EQ(*tag, kTagObjectFrame);
      RefPtr<CDrawingObject> object;
      if (!ReadDrawingObject(reader.stream(), object)) break;
      objects.push_back(object);
    }
    return objects;
  }

  ScopedRealDefaults defaults_;
  ScopedRegistry registry_;
};

// A scene whose root is a cube of edge `size` about the origin.
RefPtr<CSceneHolderEx> CubeScene(float size) {
  auto holder = MakeRef<CSceneHolderEx>();
  auto mesh = MakeRef<CMesh3D>();
  for (const float x : {-size / 2, size / 2}) {
    for (const float y : {-size / 2, size / 2}) {
      for (const float z : {-size / 2, size / 2}) {
        mesh->vertices.Append({x, y, z});
        // Vertices alone do not give the mesh a box; the bounds are extended by hand so that the
        // scene has a size to measure.
        mesh->ExtendBounds({x, y, z});
      }
    }
  }
  auto root = MakeRef<CShape3D>();
  root->SetGeometry(mesh);
  holder->scene().SetRoot(root);
  return holder;
}

// A shape node that answers another type id, for the tolerance tables.
class CTypedShape3D final : public CShape3D {
 public:
  explicit CTypedShape3D(uint32_t typeId) : typeId_(typeId) {}
  // Copying from *this carries typeId_ along. Without this override a clone would not keep the id
  // the table asked for.
  RefPtr<CRefObject> Clone() const override { return MakeRef<CTypedShape3D>(*this); }
  uint32_t TypeId() const override { return typeId_; }

 private:
  uint32_t typeId_;
};

TEST_F(PlacedScene, PerspectivePlacesTheEyeByTheSceneSize) {
  const struct {
    int16_t perspective;
    int16_t mode;
    float distance;
  } cases[] = {{100, CAMERA_PERSPECTIVE, 250},
               {50, CAMERA_PERSPECTIVE, 375},
               {0, CAMERA_PARALLEL, 1000},
               {200, CAMERA_PERSPECTIVE, 0}};
  // For an edge of 250 the perspective rows follow 250 * (200 - p) / 100: 50 gives 375, and 200
  // puts the eye on the target. At 0 the camera turns parallel and stands at 1000, the view size,
  // which is four times the edge.
  for (const auto& [perspective, mode, distance] : cases) {
    CSceneObjectVariant object(CubeScene(250));
    object.SetPerspective(perspective, true);
    const CCamera3D& camera = object.holder()->scene().camera();
    EXPECT_EQ(camera.mode, mode) << perspective;
    EXPECT_EQ(camera.target, (Vector3F{0, 0, 0}));
    EXPECT_EQ(camera.eye, (Vector3F{0, 0, distance})) << perspective;
    EXPECT_EQ(camera.viewSize, 1000);
  }
  // Without a box to measure, the view is 4 units.
  CSceneObjectVariant empty(MakeRef<CSceneHolderEx>());
  EXPECT_EQ(empty.holder()->scene().camera().viewSize, 4);
}

TEST_F(PlacedScene, QualityAndRootChooseTheTolerance) {
  const struct {
    uint32_t root;
    int16_t quality;
    int32_t tolerance;
  } cases[] = {{0x102C, 3, 1},    {0x103A, 0, 1},    {0x1004, 0, 200}, {0x1120, 2, 2750},
               {0x103E, 1, 2000}, {0x1036, 3, 6000}, {0x103E, 9, 6000}};
  CRenderContext context;
  // The first two roots answer 1, while others depend on the quality index. An index of 9 still
  // gives a usable 6000, the same value that 0x1036 gives at 3.
  for (const auto& [root, quality, tolerance] : cases) {
    auto holder = MakeRef<CSceneHolderEx>();
    holder->scene().SetRoot(MakeRef<CTypedShape3D>(root));
    CSceneObjectVariant object(holder);
    object.qualityIndex = quality;
    EXPECT_EQ(object.GetTolerance(context), tolerance) << std::hex << root;
  }
  CSceneObjectVariant bare;
  // With no holder there is no root to ask, and the tolerance is 1000.
  EXPECT_EQ(bare.GetTolerance(context), 1000);
}

TEST_F(PlacedScene, StoresSettingsAndASharedPlacementOnce) {
  auto placement = MakeRef<CScenePlacement>();
  placement->rootTransform.m[9] = 7;
  placement->position = {300, -40};
  auto first = MakeRef<CSceneObjectVariant>(CubeScene(10));
  auto second = MakeRef<CSceneObjectVariant>(CubeScene(20));
  first->placement = placement;
  second->placement = placement;
  second->qualityIndex = 2;
  const Bytes items = Written({first.get(), second.get()});
  // Counts places where the pattern starts, moving on one byte after each hit.
  const auto count = [&](const Bytes& pattern) {
    size_t found = 0;
    for (auto at = items.begin();
         (at = std::search(at, items.end(), pattern.begin(), pattern.end())) != items.end(); ++at)
      ++found;
    return found;
  };
  // Only the second object had its quality index changed, so the setting appears once for two
  // objects.
  EXPECT_EQ(count(FromHex("91000000 06000000")), 1u) << "only the changed settings";
  // The values once, then a reference to them.
  const Bytes start = FromHex("501100c0");
  const auto values = std::search(items.begin(), items.end(), start.begin(), start.end());
  ASSERT_NE(values, items.end());
  // Starting one byte past the first hit keeps the search from finding the values record again.
  const auto reference = std::search(values + 1, items.end(), start.begin(), start.end());
  ASSERT_NE(reference, items.end());
  EXPECT_GT(LoadLittle<int32_t>(&*(values + 4)), 0);
  // The values record is a 4-byte start tag, a 4-byte number, 104 bytes of content and the end
  // tag. The reference has no content, so its end tag follows at once at offset 8, and its number
  // is the first one negated.
  EXPECT_EQ(LoadLittle<uint32_t>(&*(values + 8 + 104)), kTagScenePlacementEnd);
  EXPECT_EQ(LoadLittle<int32_t>(&*(reference + 4)), -LoadLittle<int32_t>(&*(values + 4)));
  EXPECT_EQ(LoadLittle<uint32_t>(&*(reference + 8)), kTagScenePlacementEnd);

  const auto read = Read(items);
  ASSERT_EQ(read.size(), 2u);
  auto* a = dynamic_cast<CSceneObjectVariant*>(read[0].get());
  auto* b = dynamic_cast<CSceneObjectVariant*>(read[1].get());
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->placement);
  EXPECT_EQ(a->placement.get(), b->placement.get());
  EXPECT_EQ(a->placement->position, (LongPoint{300, -40}));
  EXPECT_EQ(a->placement->rootTransform.m[9], 7);
  EXPECT_EQ(b->qualityIndex, 2);
  EXPECT_EQ(Written({a, b}), items);
}

TEST_F(PlacedScene, APlacementUndoesMovesAndOnlyAnExtendedHolderStays) {
  auto object = MakeRef<CSceneObjectVariant>(CubeScene(10));
  auto placement = MakeRef<CScenePlacement>();
  placement->position = {50, 60};
  placement->rootTransform.m[10] = 3;
  // Without a placement there is nothing to compare with, so the answer is false even before any
  // move.
  EXPECT_FALSE(object->IsUntransformed());
  object->placement = placement;
  object->Offset(DoublePoint{13, 14});
  // The reset drops the offset of (13, 14), moves the object to the placement's position and gives
  // the root the stored transform.
  object->ResetTransform();
  EXPECT_EQ(object->GetTransform().matrix.tx, 50);
  EXPECT_EQ(object->GetTransform().matrix.ty, 60);
  EXPECT_EQ(object->holder()->scene().GetRoot()->transform().m[10], 3);
  EXPECT_TRUE(object->IsUntransformed());
  object->Offset(DoublePoint{1, 0});
  EXPECT_FALSE(object->IsUntransformed());

  // A plain CSceneHolder and null are both refused; the object needs the extended holder.
  EXPECT_FALSE(object->AttachHolder(MakeRef<CSceneHolder>()));
  EXPECT_FALSE(object->AttachHolder(nullptr));
  EXPECT_TRUE(object->AttachHolder(CubeScene(5)));
}

// The frame of the drawing's one scene object, start tag to end tag.
Bytes SceneFrame(const Bytes& file, uint32_t classTag) {
  // The class tag lies 8 bytes into the frame, so the frame starts 8 bytes before the first hit.
  // It ends with the last end tag in the file, which is right only while the drawing holds no
  // object behind the scene. A missing tag or too few bytes in front gives an empty result.
  Bytes tag(4);
  StoreLittle(tag.data(), classTag);
  const auto found = std::search(file.begin(), file.end(), tag.begin(), tag.end());
  Bytes end(4);
  StoreLittle(end.data(), kTagObjectFrameEnd);
  const auto last = std::find_end(file.begin(), file.end(), end.begin(), end.end());
  if (found == file.end() || last == file.end() || found - file.begin() < 8) return {};
  return Bytes(found - 8, last + 4);
}

// Where a light record's position lies after its start tag: number, vector header, x y z.
constexpr ptrdiff_t kLightVectorStart = 16;
// 4 bytes of start tag, 4 of number and 8 of vector header make 16; three floats of 4 bytes then
// end at 28.
constexpr ptrdiff_t kLightVectorEnd = 28;

TEST_F(PlacedScene, TheWritersScenesWriteBackUnchanged) {
  const struct {
    const char* name;
    uint32_t classTag;
  } cases[] = {{"scene-extruded-faces.kq8", kTagSceneClass},
               {"scene-revolved-image.kq8", kTagPlacedSceneClass}};
  for (const auto& [name, classTag] : cases) {
    const Bytes frame = SceneFrame(ReadWholeFile(DrawingPath(name)), classTag);
    ASSERT_FALSE(frame.empty()) << name;
    const Bytes items(frame.begin() + 4, frame.end());
    MemoryStreamReader reader(ItemFile(frame));
    ASSERT_TRUE(reader.EnterFirstChunk());
    ASSERT_EQ(reader.stream().ReadTag(), kTagObjectFrame);
    RefPtr<CDrawingObject> object;
    ASSERT_TRUE(ReadDrawingObject(reader.stream(), object)) << name;
    ASSERT_TRUE(object) << name;
    Bytes again = Written({object.get()});
    // Equal sizes let the patch below use the same offset in both byte strings.
    ASSERT_EQ(again.size(), frame.size()) << name;
    // The scene light is placed by the scene's size as it is read, and stores where it stands;
    // the writer of these files left the default position.
    const Bytes light = FromHex("101100c0");
    // Only the 12 bytes of x, y and z are taken from the file's frame, so any other difference in
    // the light record still fails the comparison. A scene without this light record is compared
    // as it is.
    const auto at = std::search(again.begin(), again.end(), light.begin(), light.end());
    if (at != again.end() && again.end() - at >= kLightVectorEnd)
      std::copy(frame.begin() + (at - again.begin()) + kLightVectorStart,
                frame.begin() + (at - again.begin()) + kLightVectorEnd, at + kLightVectorStart);
    EXPECT_EQ(again, frame) << name;

    // Every truncation of the frame fails its read cleanly.
    for (size_t size = 4; size + 4 < frame.size(); size += 7) {
      // Lengths start at 4 so that the frame tag can still be read, and stop before the end tag,
      // so every cut loses that tag and at least one byte more.
      MemoryStreamReader cut(
          ItemFile(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(size))));
      ASSERT_TRUE(cut.EnterFirstChunk());
      ASSERT_EQ(cut.stream().ReadTag(), kTagObjectFrame);
      RefPtr<CDrawingObject> partial;
      EXPECT_FALSE(ReadDrawingObject(cut.stream(), partial)) << name << " " << size;
    }
  }
}

}  // namespace
}  // namespace crv
