#include "scene3d/graph/group3d.h"

#include <gtest/gtest.h>

#include "scene3d/render/render_pass.h"
#include "scene3d/solids/mesh.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// A shape of a unit cube's corners, centred on `x`.
RefPtr<CShape3D> CubeAt(float x) {
  auto mesh = MakeRef<CMesh3D>();
  for (const float dx : {-0.5f, 0.5f}) {
    for (const float dy : {-0.5f, 0.5f}) {
      for (const float dz : {-0.5f, 0.5f}) {
        mesh->vertices.Append({dx, dy, dz});
        mesh->ExtendBounds({dx, dy, dz});
      }
    }
  }
  auto shape = MakeRef<CShape3D>();
  shape->SetGeometry(mesh);
  Transform3D moved;
  moved.m[9] = x;
  shape->SetTransform(moved);
  return shape;
}

// A geometry that counts its renders and answers as told.
class CCountingGeometry3D final : public CGeometry3D {
 public:
  explicit CCountingGeometry3D(bool answer) : CGeometry3D(true), answer_(answer) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CCountingGeometry3D>(*this); }
  bool Read(CObjectStream3D&) override { return true; }
  bool Write(CObjectStream3D&) const override { return true; }
  int32_t GetBounds(Box3D&) override { return 0; }
  bool Render(RenderPass3D&) override {
    ++renders;
    return answer_;
  }
  bool EstimateSize(RenderPass3D&) override { return true; }

  int renders = 0;

 private:
  bool answer_;
};

TEST(Group3D, BoundsAreTheUnionOfTheChildrenInTheGroupsCoordinates) {
  CGroup3D group;
  Box3D box;
  EXPECT_FALSE(group.GetBounds(box, 0));
  ASSERT_TRUE(group.AddChild(CubeAt(-2)));
  auto right = CubeAt(2);
  ASSERT_TRUE(group.AddChild(right));
  EXPECT_FALSE(group.AddChild(nullptr));
  ASSERT_TRUE(group.GetBounds(box, 0));
  EXPECT_EQ(box.minimum, (Vector3F{-2.5f, -0.5f, -0.5f}));
  EXPECT_EQ(box.maximum, (Vector3F{2.5f, 0.5f, 0.5f}));
  EXPECT_EQ(box.middle, (Vector3F{}));
  // Moving a child shows at the next call.
  Transform3D farther;
  farther.m[9] = 10;
  right->SetTransform(farther);
  ASSERT_TRUE(group.GetBounds(box, 0));
  EXPECT_EQ(box.maximum.x, 10.5f);
}

TEST(Group3D, RendersEveryChildAndAnswersTheLast) {
  CGroup3D empty;
  RenderPass3D pass;
  pass.renderMode = kRenderModeHook;
  EXPECT_TRUE(empty.Render(pass));

  const struct {
    bool first;
    bool last;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& [first, last] : cases) {
    // The render state holds the node it walks.
    auto group = MakeRef<CGroup3D>();
    RefPtr<CCountingGeometry3D> geometries[] = {MakeRef<CCountingGeometry3D>(first),
                                                MakeRef<CCountingGeometry3D>(last)};
    for (auto& geometry : geometries) {
      auto shape = MakeRef<CShape3D>();
      shape->SetGeometry(geometry);
      ASSERT_TRUE(group->AddChild(shape));
    }
    for (const int16_t mode : {kRenderModeHook, kRenderModeEstimate}) {
      pass.renderMode = mode;
      InitRenderState(*group, pass.state);
      EXPECT_EQ(group->Render(pass), last) << mode;
    }
    FreeRenderState(pass.state);
    EXPECT_EQ(geometries[0]->renders, 2);
    EXPECT_EQ(geometries[1]->renders, 2);
  }
}

TEST(Group3D, WritesItsChildrenInOrderAndReadsThemBack) {
  CGroup3D group;
  auto shared = CubeAt(1);
  for (const auto& child : {CubeAt(-1), shared, shared}) ASSERT_TRUE(group.AddChild(child));
  const Bytes written = Written3D([&](auto& stream) {
    int32_t number = 0;
    EXPECT_TRUE(WriteObject3D(group, number, stream));
  });
  RefPtr<CGroup3D> read;
  ASSERT_TRUE(Read3D(written, [&](auto& stream) {
    EXPECT_TRUE(ReadObjectAs3D(stream, read, Class3DGroup::Node));
  }));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->children().size(), 3u);
  EXPECT_EQ(read->children()[0]->transform().m[9], -1);
  EXPECT_EQ(read->children()[1]->transform().m[9], 1);
  // The shared child comes back shared.
  EXPECT_EQ(read->children()[1].get(), read->children()[2].get());
  const Bytes again = Written3D([&](auto& stream) {
    int32_t number = 0;
    EXPECT_TRUE(WriteObject3D(*read, number, stream));
  });
  EXPECT_EQ(again, written);

  // Every truncation fails the read and keeps what came before.
  for (size_t size = 0; size < written.size(); ++size) {
    const Bytes cut(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(size));
    RefPtr<CGroup3D> partial;
    Read3D(cut, [&](auto& stream) {
      EXPECT_FALSE(ReadObjectAs3D(stream, partial, Class3DGroup::Node)) << size;
    });
  }
}

TEST(Group3D, DeepAndSharedNestingIsBounded) {
  // Groups nested deeper than the limit fail to read, without exhausting the stack.
  RefPtr<CGroup3D> deep = MakeRef<CGroup3D>();
  for (size_t level = 0; level < kMaxGroupDepth + 10; ++level) {
    auto outer = MakeRef<CGroup3D>();
    ASSERT_TRUE(outer->AddChild(deep));
    deep = outer;
  }
  const Bytes written = Written3D([&](auto& stream) {
    int32_t number = 0;
    EXPECT_TRUE(WriteObject3D(*deep, number, stream));
  });
  RefPtr<CGroup3D> read;
  ASSERT_TRUE(Read3D(written, [&](auto& stream) {
    EXPECT_FALSE(ReadObjectAs3D(stream, read, Class3DGroup::Node));
  }));

  // Forty levels of two references to the level below would be 2^40 visits.
  RefPtr<CGroup3D> shared = MakeRef<CGroup3D>();
  ASSERT_TRUE(shared->AddChild(CubeAt(0)));
  for (int level = 0; level < 40; ++level) {
    auto outer = MakeRef<CGroup3D>();
    ASSERT_TRUE(outer->AddChild(shared));
    ASSERT_TRUE(outer->AddChild(shared));
    shared = outer;
  }
  RenderPass3D pass;
  pass.renderMode = kRenderModeHook;
  InitRenderState(*shared, pass.state);
  EXPECT_FALSE(shared->Render(pass));
  FreeRenderState(pass.state);
  Box3D box;
  EXPECT_TRUE(shared->GetBounds(box, 0));
}

}  // namespace
}  // namespace crv
