/*
 * Checks that a group unites its children's bounds, stores and restores them in order, and refuses
 * graphs that are too deep or too costly to walk. The children are cubes with a known offset, so a
 * box or a transform shows which child it came from.
 */
#include "scene3d/graph/group3d.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene3d/graph/camera.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/solids/mesh.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// A shape node of a unit cube about the origin, moved to x.
RefPtr<CShape3D> UnitCubeAt(float x) {
  auto mesh = MakeRef<CMesh3D>();
  for (int k = 0; k < 8; ++k) {
    // The low three bits of k pick the signs of x, y and z, so k = 5 gives (0.5, -0.5, 0.5) and
    // the eight values cover the corners.
    const Vector3F corner{k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f};
    mesh->vertices.SetAtGrow(k, corner);
    // Vertices are put straight into the array, so the mesh's bounds are extended by hand for each
    // one.
    mesh->ExtendBounds(corner);
  }
  auto shape = MakeRef<CShape3D>();
  shape->SetGeometry(mesh);
  Transform3D moved;
  moved.m[9] = x;
  shape->SetTransform(moved);
  return shape;
}

TEST(Group3D, BoundsUniteTheChildrenInTheGroupsCoordinates) {
  CGroup3D group;
  Box3D box;
  // An empty group has no bounds to report, yet rendering it counts as success.
  EXPECT_FALSE(group.GetBounds(box, 0));
  RenderPass3D pass;
  EXPECT_TRUE(group.Render(pass));
  const auto right = UnitCubeAt(2);
  ASSERT_TRUE(group.AddChild(UnitCubeAt(-2)));
  ASSERT_TRUE(group.AddChild(right));
  EXPECT_FALSE(group.AddChild(nullptr));
  ASSERT_TRUE(group.GetBounds(box, 0));
  // The cubes reach from -2 - 0.5 to 2 + 0.5 on x, which puts the middle at 0.
  EXPECT_EQ(box.minimum, (Vector3F{-2.5f, -0.5f, -0.5f}));
  EXPECT_EQ(box.maximum, (Vector3F{2.5f, 0.5f, 0.5f}));
  EXPECT_EQ(box.middle, (Vector3F{}));
  // Bounds follow a moved child at the next call.
  Transform3D farther;
  farther.m[9] = 5;
  right->SetTransform(farther);
  ASSERT_TRUE(group.GetBounds(box, 0));
  // The child was moved through its own pointer without telling the group: 5 + 0.5 = 5.5 replaces
  // 2.5.
  EXPECT_EQ(box.maximum.x, 5.5f);
}

TEST(Group3D, ChildrenTravelInTheirOrder) {
  RegisterTestClasses3D();
  CGroup3D group;
  ASSERT_TRUE(group.AddChild(UnitCubeAt(-2)));
  ASSERT_TRUE(group.AddChild(UnitCubeAt(7)));
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(group.Write(stream)); });
  CGroup3D read;
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_TRUE(read.Read(stream)); }));
  ASSERT_EQ(read.children().size(), 2u);
  EXPECT_EQ(read.children()[0]->transform().m[9], -2);
  EXPECT_EQ(read.children()[1]->transform().m[9], 7);
  const auto clone = CloneAs(read);
  ASSERT_EQ(clone->children().size(), 2u);
  // The clone holds the same child nodes as its source, not copies, so a change to a child shows
  // in both groups.
  EXPECT_EQ(clone->children()[1], read.children()[1]);
}

TEST(Group3D, NestingAndSharedChildrenAreBounded) {
  // Each level holds the one below twice: 2^40 visits unless the walk is bounded.
  RefPtr<CNode3D> node = UnitCubeAt(0);
  for (int level = 0; level < 40; ++level) {
    auto group = MakeRef<CGroup3D>();
    // Adding the same node twice is allowed, so 40 small groups are enough to describe the huge
    // walk.
    ASSERT_TRUE(group->AddChild(node));
    ASSERT_TRUE(group->AddChild(node));
    node = group;
  }
  Box3D box;
  EXPECT_FALSE(node->GetBounds(box, 0));
  // Too deep a nest is refused.
  RefPtr<CNode3D> deep = UnitCubeAt(0);
  // One child per level keeps the number of visits small, so depth alone is the reason for
  // refusal.
  for (int level = 0; level < kMaxGroupDepth + 1; ++level) {
    auto group = MakeRef<CGroup3D>();
    ASSERT_TRUE(group->AddChild(deep));
    deep = group;
  }
  EXPECT_FALSE(deep->GetBounds(box, 0));
  RegisterTestClasses3D();
  const Bytes body = Written3D([&](CObjectStream3D& stream) { EXPECT_TRUE(deep->Write(stream)); });
  CGroup3D read;
  // Writing the deep nest succeeds; the limit is enforced when it is read back.
  ASSERT_TRUE(Read3D(body, [&](CObjectStream3D& stream) { EXPECT_FALSE(read.Read(stream)); }));
}

}  // namespace
}  // namespace crv
