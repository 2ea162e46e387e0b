/*
 * Checks that a scene's root, list members and camera survive the 3D object stream. The tests
 * write a scene to bytes, read them into a new scene and write that one again: equal bytes show
 * that nothing was lost, and pointer comparisons show which objects came back shared. Sharing
 * lives inside one stream, where an object met again is stored as a short reference with a
 * negative number, so scenes that share objects are written and read together. Further cases feed
 * cut or altered bytes, and one copies a scene without a stream.
 */
#include "scene3d/graph/scene3d.h"

#include <gtest/gtest.h>

#include "scene3d/graph/base_appearance.h"
#include "scene3d/graph/lights.h"
#include "scene3d/graph/material.h"
#include "scene3d/records/typed_record.h"
#include "scene3d/solids/mesh.h"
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
  // Cleared so that SCENE_DEPTH_SORTED has to come from the stream and not from the default of a
  // new scene.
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
  // Halves round away from zero: 1001 / 2 = 500.5 becomes 501, and -1001 / 2 becomes -501.
  scene.SetSceneViewSize(0, 0, 1001, -1001);
  EXPECT_EQ(scene.halfWidth(), 501);
  EXPECT_EQ(scene.halfHeight(), -501);
  const Bytes items = WrittenScene(scene);

  CScene3D read;
  ASSERT_TRUE(Read3D(items, [&](auto& stream) { EXPECT_TRUE(ReadScene3D(stream, read)); }));
  ASSERT_EQ(read.list().size(), 2u);
  // The light was added twice, so the list keeps two entries that must be one object.
  EXPECT_EQ(read.list()[0], read.list()[1]);
  ASSERT_TRUE(read.GetRoot());
  EXPECT_EQ(read.GetRoot()->name(), "root");
  EXPECT_TRUE(read.GetRoot()->appearance());
  EXPECT_EQ(WrittenScene(read), items);

  // Every truncation fails cleanly.
  for (size_t size = 0; size < items.size(); ++size) {
    // A new scene for each length, 0 included, keeps one failed read from affecting the next.
    // Read3D itself still succeeds; the failure has to come from ReadScene3D.
    CScene3D cut;
    ASSERT_TRUE(Read3D(Bytes(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(size)),
                       [&](auto& stream) { EXPECT_FALSE(ReadScene3D(stream, cut)) << size; }));
  }
}

TEST(Scene3D, DamagedRecordsFailAndUnresolvedReferencesKeepTheDefaults) {
  const Bytes good = WrittenScene(CScene3D());
  Bytes negative = good;
  // The 2-byte count follows a 4-byte start tag and an 8-byte header, hence offsets 12 and 13.
  negative[12] = 0xFF;  // a count of -1 members
  negative[13] = 0xFF;
  Bytes dangling = good;
  // The camera becomes a reference to an object never read.
  const Bytes reference = FromHex("001000c0 f0ffffff 011000c0");
  // Byte 42 ends the camera's start tag. Without those 4 bytes 38 remain, and the 12-byte
  // reference record, whose number is -16, stands in the camera's place.
  dangling.resize(42 - 4);
  dangling.insert(dangling.end(), reference.begin(), reference.end());
  CScene3D scene;
  ASSERT_TRUE(Read3D(negative, [&](auto& stream) { EXPECT_FALSE(ReadScene3D(stream, scene)); }));
  // Taken after the failed read, so the comparison covers just the unresolved reference: that read
  // succeeds and leaves the scene its camera object.
  CCamera3D* before = &scene.camera();
  ASSERT_TRUE(Read3D(dangling, [&](auto& stream) { EXPECT_TRUE(ReadScene3D(stream, scene)); }));
  EXPECT_EQ(&scene.camera(), before);
}

TEST(Scene3D, ScenesOfEveryClassShareObjectsAcrossTheStreamAndWriteBackTheSame) {
  auto mesh = MakeRef<CMesh3D>();
  const std::vector<Vector3F> square{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  ASSERT_TRUE(ExtrudeToMesh(square, {0, 0, 10}, {.caps = true, .orient = true}, *mesh));
  mesh->SetName("cube");
  // Each appearance has its node as its one owner.
  const auto appearance = [](size_t i) -> RefPtr<CAppearance3D> {
    if (i == 0) return MakeRef<CMaterial3D>();
    if (i == 1) return MakeRef<CBaseAppearance3D>();
    return MakeRef<CEmptyAppearance3D>();
  };
  const auto spot = MakeRef<CSpotLight3D>();
  spot->SetName("spot");
  std::vector<CScene3D> scenes(3);
  for (size_t i = 0; i < scenes.size(); ++i) {
    auto root = MakeRef<CShape3D>();
    root->SetGeometry(mesh);
    root->SetAppearance(appearance(i));
    scenes[i].SetRoot(std::move(root));
    scenes[i].AddListMember(spot);
  }
  scenes[2].AddListMember(MakeRef<CDirectionalLight3D>());
  scenes[2].AddListMember(MakeRef<CPointLight3D>());
  scenes[2].AddListMember(MakeRef<CAttenuatedLight3D>());
  // One Written3D call spans the whole vector. A call per scene would start a new stream each
  // time, and the mesh and the spot light would be stored in full again.
  const auto writeAll = [](std::vector<CScene3D>& all) {
    return Written3D([&](auto& stream) {
      for (const CScene3D& scene : all) EXPECT_TRUE(WriteScene3D(stream, scene));
    });
  };
  const Bytes items = writeAll(scenes);
  std::vector<CScene3D> read(3);
  ASSERT_TRUE(Read3D(items, [&](auto& stream) {
    for (CScene3D& scene : read) EXPECT_TRUE(ReadScene3D(stream, scene));
  }));
  ASSERT_EQ(read[2].list().size(), 4u);
  auto* first = dynamic_cast<CShape3D*>(read[0].GetRoot().get());
  auto* last = dynamic_cast<CShape3D*>(read[2].GetRoot().get());
  ASSERT_TRUE(first && last);
  EXPECT_EQ(first->geometry(), last->geometry());
  EXPECT_EQ(first->geometry()->name(), "cube");
  EXPECT_EQ(read[0].list()[0], read[1].list()[0]);
  EXPECT_EQ(read[0].list()[0]->name(), "spot");
  // Each scene's own camera and root were not shared, nor were the appearances.
  EXPECT_NE(&read[0].camera(), &read[1].camera());
  // A count of 1 shows that no other scene and no leftover of the read still holds the appearance.
  EXPECT_EQ(first->appearance()->referenceCount(), 1u);
  EXPECT_EQ(writeAll(read), items);

  // A camera's body is 106 bytes and a reference record 12.
  const CCamera3D camera;
  int32_t number = 0;
  // 8 bytes of start tag and number, the body, then a 4-byte end tag: 118 in all.
  EXPECT_EQ(
      Written3D([&](auto& stream) { EXPECT_TRUE(WriteObject3D(camera, number, stream)); }).size(),
      8u + 106 + 4);
  const Bytes twice = Written3D([&](auto& stream) {
    EXPECT_TRUE(WriteObject3D(*spot, number, stream));
    EXPECT_TRUE(WriteObject3D(*spot, number, stream));
  });
  // The second write of the same object answers the negative number of its reference, stored as
  // feffffff between the two tags.
  EXPECT_EQ(number, -2);
  EXPECT_EQ(Bytes(twice.end() - 12, twice.end()), FromHex("421000c0 feffffff 431000c0"));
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
  // The copy carries the settings over and has the change flags set as well.
  EXPECT_EQ(copy.flags, SCENE_DEPTH_SORTED | SCENE_SPLIT_OVERLAPS | kSceneChangeFlags);
}

}  // namespace
}  // namespace crv
