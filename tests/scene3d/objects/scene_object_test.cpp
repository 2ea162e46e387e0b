#include "scene3d/objects/scene_object.h"

#include <gtest/gtest.h>

#include "base/byte_stream.h"
#include "model/object_factory.h"
#include "model/riff/riff_stream.h"
#include "render/attributes/pens.h"
#include "render/attributes/readers.h"
#include "scene3d/objects/scene_services.h"
#include "support/model/scoped_registry.h"
#include "support/render/pixel_device.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

class SceneObject : public testing::Test {
 protected:
  SceneObject() { RegisterSceneServices(registry_.registry()); }

  // Through plain pointers, so that only the objects' own holders count as their owners.
  static Bytes Written(std::initializer_list<CSceneObject*> objects) {
    return WrittenItems([&](CRiffStream& stream) {
      for (CSceneObject* object : objects) EXPECT_TRUE(object->Write(stream));
    });
  }
  static Bytes Written(const std::vector<RefPtr<CSceneObject>>& objects) {
    return WrittenItems([&](CRiffStream& stream) {
      for (const auto& object : objects) EXPECT_TRUE(object->Write(stream));
    });
  }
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
  EXPECT_EQ(Written(read), items);
}

TEST_F(SceneObject, RenderModesChooseTheirRenderTypes) {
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
  ASSERT_EQ(first->SetRenderMode(kSceneModeWireframe, false), kSceneModeDefault);
  // Changing the mode made the first object's holder its own.
  EXPECT_NE(first->holder(), second->holder());
  const auto shared = MakeRef<CSceneObject>(*second);
  holder = nullptr;
  const Bytes items = Written({second.get(), shared.get()});
  // The second holder structure is only its tags and a back-reference.
  const Bytes reference = FromHex("940000c0 feffffff 950000c0");
  EXPECT_NE(std::search(items.begin(), items.end(), reference.begin(), reference.end()),
            items.end());
  const auto read = Read(items);
  ASSERT_EQ(read.size(), 2u);
  ASSERT_TRUE(read[0]->holder());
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
  damaged.erase(at + 40, damaged.end());
  Read(damaged, false);
}

TEST_F(SceneObject, DashesAreDroppedAndPatternedFillsDrawFaces) {
  const auto object = MakeRef<CSceneObject>(MakeRef<CSceneHolder>());
  ByteWriter pen;
  ASSERT_TRUE(CDashedLineStyle(kBlackColor, 3).Write(pen));
  const AttributeRecord dashed{.code = 192, .data = pen.bytes()};
  object->SetLineStyle(&dashed, 0);
  const auto* style = dynamic_cast<const CDashedLineStyle*>(object->GetLineStyle());
  ASSERT_TRUE(style);
  EXPECT_EQ(style->dashStyle, 0);
  object->SetRenderMode(kSceneModeWireframe, false);
  ASSERT_TRUE(Defaults().blackFill && Defaults().noFill);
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

TEST_F(SceneObject, UniformAppearanceIsTakenFromTheRoot) {
  auto holder = MakeRef<CSceneHolderEx>();
  holder->scene().SetRoot(MakeRef<CShape3D>());
  holder->SetUniformAppearance(true, false);
  ASSERT_TRUE(holder->uniformAppearance());
  EXPECT_EQ(holder->scene().GetRoot()->appearance(), holder->appearance());
  const auto object = MakeRef<CSceneObject>(holder);
  holder = nullptr;
  const Bytes items = Written({object.get()});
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
