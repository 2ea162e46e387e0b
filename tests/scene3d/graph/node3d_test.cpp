/*
 * Checks shape nodes and the render state that is carried down the graph. A probe geometry stands
 * at the leaf and records what the node passes on, so the tests can tell whether a call reached
 * it. Rendering by hand follows one order: InitRenderState on the root, PushRenderState, EnterNode
 * on the child, RenderNode3D, and FreeRenderState at the end.
 */
#include "scene3d/graph/node3d.h"

#include <gtest/gtest.h>

#include "scene3d/render/render_pass.h"
#include "support/scene3d/test_object3d.h"

namespace crv {
namespace {

// A geometry that reports a fixed box and counts what it is asked to render.
class CProbeGeometry3D final : public CGeometry3D {
 public:
  CProbeGeometry3D() : CGeometry3D(true) {}
  RefPtr<CRefObject> Clone() const override { return MakeRef<CProbeGeometry3D>(*this); }
  bool Read(CObjectStream3D&) override { return true; }
  bool Write(CObjectStream3D&) const override { return true; }
  int32_t GetBounds(Box3D& box) override {
    box = {{-1, -2, -3}, {}, {1, 2, 3}};
    return 1;
  }
  void SetDetail(int32_t detail) override { detail_ = detail; }
  bool Render(RenderPass3D& pass) override {
    ++renders;
    // The statistics pointer can be null when nobody is counting. The assignment replaces the
    // whole struct, so fields not named here lose their earlier values.
    if (pass.statistics) *pass.statistics = {.bytes = 100, .faces = 4, .secondFlag = 1};
    return true;
  }
  bool EstimateSize(RenderPass3D&) override { return true; }

  int renders = 0;
  int32_t detail_ = 0;
};

TEST(Shape3D, BareNodeBodyIs134BytesAndReadsBack) {
  CShape3D shape;
  const Bytes body = Written3D([&](auto& stream) { EXPECT_TRUE(shape.Write(stream)); });
  EXPECT_EQ(body.size(), 134u);
  // The tail is two records: an 8 byte header with 6 bytes of data, then one with 8, which makes
  // the 30 bytes from 104 to 134.
  EXPECT_EQ(Bytes(body.begin() + 104, body.end()),
            FromHex("44100000 06000000 00000000 0000 3e100000 08000000 00000000 00000000"));
  CShape3D read;
  // The reading node starts with a scale of 2, so the identity found afterwards must come from the
  // body.
  read.SetTransform({{2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}});
  ASSERT_TRUE(Read3D(body, [&](auto& stream) { EXPECT_TRUE(read.Read(stream)); }));
  EXPECT_EQ(read.transform(), kIdentityTransform3D);
  EXPECT_FALSE(read.appearance() || read.GetExtra() || read.geometry());
}

TEST(Shape3D, RefusesAGeometryOfAnotherGroup) {
  RegisterTestClasses3D();
  // Flags say a geometry follows, but the record is of the image group.
  const Bytes misplaced = Written3D([&](auto& stream) {
    CShape3D shape;
    EXPECT_TRUE(shape.Write(stream));
  });
  Bytes damaged = misplaced;
  // The last record starts at 118 and its data at 126, so this sets the low byte of its first
  // value, which announces a geometry.
  damaged[126] = 1;
  const Bytes image = FromHex("002f00c0 00000000 05000000 012f00c0");
  damaged.insert(damaged.end(), image.begin(), image.end());
  CShape3D read;
  ASSERT_TRUE(Read3D(damaged, [&](auto& stream) { EXPECT_FALSE(read.Read(stream)); }));
}

TEST(Shape3D, SettersKeepWhatTheyAlreadyHold) {
  CShape3D shape;
  auto geometry = MakeRef<CProbeGeometry3D>();
  shape.SetGeometry(geometry);
  CProbeGeometry3D* held = geometry.get();
  // Dropping the local reference leaves the shape as the sole owner. If the setter released the
  // old geometry before taking the new one, passing the shape its own geometry could destroy it.
  geometry = nullptr;
  shape.SetGeometry(shape.geometry());
  ASSERT_EQ(shape.geometry().get(), held);
  EXPECT_EQ(held->referenceCount(), 1u);

  // SetGeometry ran earlier, so the flag is cleared to make sure that what follows comes from
  // SetDetail. Setting the value already held reports false and leaves the node unchanged.
  shape.ClearChanged();
  EXPECT_FALSE(shape.SetDetail(0));
  EXPECT_FALSE(shape.changed());
  EXPECT_TRUE(shape.SetDetail(12));
  EXPECT_TRUE(shape.changed());
  EXPECT_EQ(held->detail_, 12);

  Box3D box;
  EXPECT_TRUE(shape.GetBounds(box, 0));
  EXPECT_EQ(box.maximum, (Vector3F{1, 2, 3}));
  EXPECT_FALSE(CShape3D().GetBounds(box, 0));
}

TEST(Shape3D, RendersOnlyWithAStyleOrInTheHookAndCountingModes) {
  // Without a style, modes 0 and 3 draw nothing while -1 and -2 still reach the geometry. An
  // appearance is enough for mode 0 and an extra for mode 1, but an extra does not help mode 4.
  const struct {
    int16_t mode;
    bool styled;
    bool lineStyle;
    int renders;
  } cases[] = {{0, false, false, 0},  {3, false, false, 0}, {-1, false, false, 1},
               {-2, false, false, 1}, {0, true, false, 1},  {1, false, true, 1},
               {4, false, true, 0}};
  for (const auto& [mode, styled, lineStyle, renders] : cases) {
    auto shape = MakeRef<CShape3D>();
    auto geometry = MakeRef<CProbeGeometry3D>();
    shape->SetGeometry(geometry);
    auto group = MakeRef<CShape3D>();
    // The style goes on the parent, not on the shape, so the shape can find it only through the
    // state stack.
    if (styled) group->SetAppearance(MakeRef<CEmptyAppearance3D>());
    if (lineStyle) group->SetExtra(MakeRef<CTestObject3D>());
    RenderPass3D pass{.renderMode = mode};
    InitRenderState(*group, pass.state);
    PushRenderState(pass.state);
    EnterNode(*shape, pass.state);
    EXPECT_EQ(RenderNode3D(*shape, pass), renders > 0) << mode;
    EXPECT_EQ(geometry->renders, renders) << mode;
    FreeRenderState(pass.state);
  }
}

TEST(Shape3D, CountingPassResetsAndCollectsTheTotals) {
  const auto node = MakeRef<CShape3D>();
  CShape3D& shape = *node;
  shape.SetGeometry(MakeRef<CProbeGeometry3D>());
  // Stale totals are planted first: 7 and 9 must be replaced by 100 and 4, not added to them.
  shape.estimate() = {.bytes = 7, .faces = 9, .firstFlag = 1};
  RenderPass3D pass{.renderMode = kRenderModeEstimate};
  InitRenderState(shape, pass.state);
  ASSERT_TRUE(RenderNode3D(shape, pass));
  EXPECT_EQ(shape.estimate().bytes, 100);
  EXPECT_EQ(shape.estimate().faces, 4);
  EXPECT_EQ(shape.estimate().firstFlag, 0);
  EXPECT_EQ(shape.estimate().secondFlag, 1);
  // The pass points at the shape's totals only while the geometry renders, and the pointer is null
  // again afterwards.
  EXPECT_EQ(pass.statistics, nullptr);
  FreeRenderState(pass.state);
}

TEST(RenderState3D, StacksRestoreTransformsAndFindTheNearestStyle) {
  auto root = MakeRef<CShape3D>();
  root->SetTransform({{1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}});
  auto child = MakeRef<CShape3D>();
  child->SetTransform({{2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}});
  RenderState3D state;
  InitRenderState(*root, state);
  EXPECT_EQ(CurrentAppearance(state), nullptr);
  const auto appearance = MakeRef<CEmptyAppearance3D>();
  root->SetAppearance(appearance);
  PushRenderState(state);
  EnterNode(*child, state);
  Vector3F point{1, 1, 1};
  TransformPointInPlace3D(point, CurrentTransform(state));
  // The child's own transform first, then its parent's.
  EXPECT_EQ(point, (Vector3F{12, 2, 2}));
  // The child has no appearance of its own, so the search goes up to the root.
  EXPECT_EQ(CurrentAppearance(state), appearance.get());
  EXPECT_EQ(CurrentExtra(state), nullptr);
  PopRenderState(state);
  EXPECT_EQ(CurrentTransform(state), root->transform());
  EXPECT_EQ(state.currentNode, root);
  FreeRenderState(state);
  // The test's own reference is the one left, so the state has let go of the child.
  EXPECT_EQ(child->referenceCount(), 1u);
}

}  // namespace
}  // namespace crv
