#include "scene3d/graph/scene3d.h"

#include <gtest/gtest.h>

#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

Bytes WrittenScene(const CScene3D& scene) {
  return Written3D([&](auto& stream) { EXPECT_TRUE(WriteScene3D(stream, scene)); });
}

TEST(Scene3D, DefaultSceneWritesItsFieldsAMissingRootAndItsCamera) {
  const CScene3D scene;
  const Bytes items = WrittenScene(scene);
  // Start tag, header, no members, depth-sorted, both half sizes unset; a reference to a number
  // that is never handed out stands for the missing root; then the camera record.
  EXPECT_EQ(Bytes(items.begin(), items.begin() + 42),
            FromHex("3c1000c0 3c100000 0e000000 0000 01000000 ffffff7f ffffff7f"
                    "3e1000c0 01000080 3f1000c0 001000c0"));
  CScene3D read;
  read.flags = 0;
  ASSERT_TRUE(Read3D(items, [&](auto& stream) { EXPECT_TRUE(ReadScene3D(stream, read)); }));
  EXPECT_EQ(read.flags & ~kSceneChangeFlags, SCENE_DEPTH_SORTED);
  EXPECT_EQ(read.halfWidth(), kSceneSizeUnset);
  EXPECT_FALSE(read.GetRoot());
  EXPECT_TRUE(read.list().empty());
  EXPECT_EQ(WrittenScene(read), items);
}

TEST(Scene3D, SharedMembersAreWrittenOnceAndReadAsOne) {
  CScene3D scene;
  auto root = MakeRef<CShape3D>();
  root->SetName("root");
  root->SetAppearance(MakeRef<CMaterial3D>());
  scene.SetRoot(std::move(root));
  const auto light = MakeRef<CDirectionalLight3D>();
  scene.AddListMember(light);
  scene.AddListMember(light);
  scene.SetSceneViewSize(0, 0, 1001, -1001);
  EXPECT_EQ(scene.halfWidth(), 501);
  EXPECT_EQ(scene.halfHeight(), -501);
  const Bytes items = WrittenScene(scene);

  CScene3D read;
  ASSERT_TRUE(Read3D(items, [&](auto& stream) { EXPECT_TRUE(ReadScene3D(stream, read)); }));
  ASSERT_EQ(read.list().size(), 2u);
  EXPECT_EQ(read.list()[0], read.list()[1]);
  ASSERT_TRUE(read.GetRoot());
  EXPECT_EQ(read.GetRoot()->name(), "root");
  EXPECT_TRUE(read.GetRoot()->appearance());
  EXPECT_EQ(WrittenScene(read), items);

  // Every truncation fails cleanly.
  for (size_t size = 0; size < items.size(); ++size) {
    CScene3D cut;
    ASSERT_TRUE(Read3D(Bytes(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(size)),
                       [&](auto& stream) { EXPECT_FALSE(ReadScene3D(stream, cut)) << size; }));
  }
}

TEST(Scene3D, DamagedRecordsFailAndUnresolvedReferencesKeepTheDefaults) {
  const Bytes good = WrittenScene(CScene3D());
  Bytes negative = good;
  negative[12] = 0xFF;  // a count of -1 members
  negative[13] = 0xFF;
  Bytes dangling = good;
  // The camera becomes a reference to an object never read.
  const Bytes reference = FromHex("001000c0 f0ffffff 011000c0");
  dangling.resize(42 - 4);
  dangling.insert(dangling.end(), reference.begin(), reference.end());
  CScene3D scene;
  ASSERT_TRUE(Read3D(negative, [&](auto& stream) { EXPECT_FALSE(ReadScene3D(stream, scene)); }));
  CCamera3D* before = &scene.camera();
  ASSERT_TRUE(Read3D(dangling, [&](auto& stream) { EXPECT_TRUE(ReadScene3D(stream, scene)); }));
  EXPECT_EQ(&scene.camera(), before);
}

TEST(Scene3D, CopyClonesRootAndCameraAndSharesTheList) {
  CScene3D scene;
  scene.SetRoot(MakeRef<CShape3D>());
  scene.AddListMember(MakeRef<CPointLight3D>());
  scene.flags |= SCENE_SPLIT_OVERLAPS;
  const CScene3D copy(scene);
  EXPECT_NE(copy.GetRoot(), scene.GetRoot());
  EXPECT_NE(&copy.camera(), &scene.camera());
  EXPECT_EQ(copy.list()[0], scene.list()[0]);
  EXPECT_EQ(copy.flags, SCENE_DEPTH_SORTED | SCENE_SPLIT_OVERLAPS | kSceneChangeFlags);
}

}  // namespace
}  // namespace crv
