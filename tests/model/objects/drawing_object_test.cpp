#include "model/drawing_object.h"

#include <gtest/gtest.h>

#include "base/global_block.h"
#include "crvrendr/system.h"
#include "model/attribute_item.h"
#include "model/memory_transfer.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "model/riff/riff_stream.h"
#include "render/attributes/plain_fills.h"
#include "support/model/stream_fixtures.h"
#include "support/render/pixel_device.h"

namespace crv {
namespace {

RefPtr<CPathShape> Box() {
  return MakeRef<CPathShape>(MakeRef<CRectPrimitive>(LongRect{0, 0, 100, 50}, 0));
}

TEST(DrawingObject, BoundsFollowTheTransformOrAreMeasuredAgain) {
  const struct {
    const char* what;
    CMatrix matrix;
    LongRect bounds;
    bool kept;
  } rows[] = {
      {"translation", {1, 0, 0, 1, 10, 20}, {10, 20, 110, 70}, true},
      {"scale", {2, 0, 0, 3, 0, 0}, {0, 0, 200, 150}, true},
      {"quarter turn", {0, 1, -1, 0, 0, 0}, {-50, 0, 0, 100}, false},
  };
  for (const auto& [what, matrix, bounds, kept] : rows) {
    auto box = Box();
    EXPECT_EQ(box->GetPathBounds(), (LongRect{0, 0, 100, 50})) << what;
    box->Transform(matrix);
    EXPECT_EQ(box->PathBoundsValid(), kept) << what;
    EXPECT_EQ(box->GetPathBounds(), bounds) << what;
  }
}

TEST(DrawingObject, ResettingTheTransformKeepsTheBoundsOnlyWhenAsked) {
  auto box = Box();
  box->Transform({2, 0, 0, 2, 5, 5});
  const LongRect moved = box->GetDrawnBounds();
  box->ResetTransformKeepBounds();
  EXPECT_TRUE(box->IsUntransformed());
  EXPECT_TRUE(box->DrawnBoundsValid());
  EXPECT_EQ(box->GetDrawnBounds(), moved);
  box->InvalidateBounds();
  EXPECT_EQ(box->GetDrawnBounds(), (LongRect{0, 0, 100, 50}));
}

TEST(DrawingObject, MovingAndOffsettingCarryTheCaches) {
  auto box = Box();
  (void)box->GetPathBounds();
  box->MoveTo(LongPoint{1000, 2000});
  EXPECT_EQ(box->GetPathBounds(), (LongRect{1000, 2000, 1100, 2050}));
  box->Offset(LongPoint{-1000, 0});
  EXPECT_TRUE(box->PathBoundsValid());
  EXPECT_EQ(box->GetPathBounds(), (LongRect{0, 2000, 100, 2050}));
}

TEST(DrawingObject, AStoredDrawnBoundsReadsBackValidAndTrusted) {
  auto box = Box();
  CObjectList list;
  list.AddTail(box);
  (void)box->GetDrawnBounds();
  HGLOBAL block = 0;
  ASSERT_TRUE(WriteObjectsToMemory(block, kWriteRaw, 0, 0, list));
  CObjectList read;
  ASSERT_TRUE(ReadObjectsFromMemory(block, read));
  GlobalFree(block);
  ASSERT_EQ(read.size(), 1u);
  // The primitive read after the base fields drops them, as files have always been read.
  EXPECT_FALSE(read[0]->DrawnBoundsValid());
  EXPECT_EQ(read[0]->GetDrawnBounds(), (LongRect{0, 0, 100, 50}));
}

// The objects read back from the stored form of `list`.
CObjectList StoredAndRead(const CObjectList& list) {
  HGLOBAL block = 0;
  EXPECT_TRUE(WriteObjectsToMemory(block, kWriteRaw, 0, 0, list));
  CObjectList read;
  EXPECT_TRUE(ReadObjectsFromMemory(block, read));
  GlobalFree(block);
  return read;
}

Bytes TransformItem(const CDrawingObject& object) {
  return WrittenItems([&](CRiffStream& s) {
    EXPECT_TRUE(WriteAttributeItem(s, kItemObjectTransform, object.GetTransform()));
  });
}

TEST(DrawingObject, ATransformReadsWritesAndChangesWhetherOrNotTheObjectHadOne) {
  const struct {
    const char* what;
    CMatrix matrix;
  } rows[] = {
      {"identity", {}},
      {"translation", {1, 0, 0, 1, 10, 20}},
      {"turn and scale", {0, 2, -2, 0, 5, -5}},
      {"identity of a negative zero", {1, -0.0, 0, 1, -0.0, 0}},
  };
  for (const auto& [what, matrix] : rows) {
    auto box = Box();
    box->SetTransform(CObjectTransform{.matrix = matrix});
    CObjectList list;
    list.AddTail(box);
    const CObjectList read = StoredAndRead(list);
    ASSERT_EQ(read.size(), 1u) << what;
    EXPECT_EQ(read[0]->GetTransform().matrix, matrix) << what;
    EXPECT_EQ(read[0]->IsUntransformed(), matrix == kIdentityMatrix) << what;
    // What is read writes back to the bit, and reads back again the same.
    EXPECT_EQ(TransformItem(*read[0]), TransformItem(*box)) << what;
    const CObjectList again = StoredAndRead(read);
    ASSERT_EQ(again.size(), 1u) << what;
    EXPECT_EQ(TransformItem(*again[0]), TransformItem(*box)) << what;

    // Moving, offsetting and resetting work on the read object as on the one made.
    read[0]->MoveTo(LongPoint{100, 200});
    EXPECT_EQ(read[0]->GetTransform().matrix.tx, 100) << what;
    read[0]->Offset(LongPoint{1, 2});
    EXPECT_EQ(read[0]->GetTransform().matrix.ty, 202) << what;
    read[0]->ResetTransform();
    EXPECT_TRUE(read[0]->IsUntransformed()) << what;
    EXPECT_EQ(read[0]->GetPathBounds(), (LongRect{0, 0, 100, 50})) << what;
  }
}

TEST(DrawingObject, AttachingTakesEachObjectOnce) {
  auto box = Box();
  auto note = Box();
  EXPECT_FALSE(box->AttachObject(nullptr));
  EXPECT_TRUE(box->AttachObject(note));
  EXPECT_FALSE(box->AttachObject(note));
  EXPECT_TRUE(box->HasAttachedObjects());
  EXPECT_EQ(box->FindAttachedObject(note.get()), 0u);
  EXPECT_EQ(note->referenceCount(), 2u);
  // With attached objects a change is made in place.
  EXPECT_EQ(box->MakeUnique(), box);
  EXPECT_NE(note->MakeUnique(), note);
}

TEST(DrawingObject, CopyOnWriteClonesOnlyWhatOthersShare) {
  RefPtr<CDrawingObject> slot = Box();
  const CDrawingObject* alone = slot.get();
  EXPECT_EQ(MakeRefObjectUnique(slot), alone);

  const RefPtr<CDrawingObject> other = slot;
  CDrawingObject* own = MakeRefObjectUnique(slot);
  EXPECT_NE(own, alone);
  EXPECT_EQ(other.get(), alone);
  EXPECT_EQ(other->referenceCount(), 1u);
  EXPECT_EQ(own->referenceCount(), 1u);
  EXPECT_EQ(own->GetPathBounds(), other->GetPathBounds());

  RefPtr<CDrawingObject> empty;
  EXPECT_EQ(MakeRefObjectUnique(empty), nullptr);
}

TEST(DrawingObject, AttributeStateImposesKeepsAndInherits) {
  const struct {
    uint16_t drawFlags;
    uint32_t attributeFlags;
    uint32_t state;
    uint16_t inherit;
  } rows[] = {
      {0x0000, 0x00000000, 0x00000000, 0x00},
      {0x0030, 0x00000000, 0x00000030, 0x30},  // the parent's fill is imposed
      {0x0030, 0x00300000, 0x00000000, 0x00},  // the object keeps its own
      {0x8000, 0x30000000, 0x00008030, 0x00},  // it imposes its fill on its children
  };
  for (const auto& row : rows) {
    uint16_t inherit = 0;
    EXPECT_EQ(ComputeAttributeState(0, row.drawFlags, row.attributeFlags, inherit), row.state)
        << row.attributeFlags;
    EXPECT_EQ(inherit, row.inherit) << row.attributeFlags;
  }
}

TEST(DrawingObject, GroupsCountAndShareTheirChildren) {
  CObjectList children;
  children.AddTail(Box());
  children.AddTail(MakeRef<CGroupObject>());
  auto group = MakeRef<CGroupObject>(children);
  EXPECT_EQ(group->CountObjects(), 3u);
  const auto copy = group->CloneObject();
  EXPECT_EQ(dynamic_cast<CGroupObject&>(*copy).children()[0], children[0]);
  EXPECT_EQ(children[0]->referenceCount(), 3u);
}

// A group's drawn bounds hold its children as its envelope warps them, not the corners of their
// unwarped box; hidden children count, as they do without an envelope.
TEST(DrawingObject, AGroupsDrawnBoundsFollowItsEnvelope) {
  const LongPoint outline[] = {{0, 0}, {100, 0}, {100, 100}, {50, 100}, {0, 100}};
  auto hidden = MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(0, outline, true));
  ASSERT_TRUE(hidden->SetVisible(false));
  auto group = MakeRef<CGroupObject>();
  group->AddChild(Box());
  group->AddChild(hidden);
  CObjectTransform transform;
  CEnvelope& envelope = transform.envelopes.items.emplace_back();
  ASSERT_TRUE(InitEnvelope({0, 0, 100, 100}, 2, 1, false, envelope));
  envelope.grid[4] = {50, 300};  // the lower middle grid point
  group->SetTransform(transform);
  CRenderContext context;
  const LongRect drawn = group->GetDrawnBounds(&context);
  EXPECT_NEAR(drawn.left, 0, 2);
  EXPECT_NEAR(drawn.top, 0, 2);
  EXPECT_NEAR(drawn.right, 100, 2);
  EXPECT_NEAR(drawn.bottom, 300, 2);
}

// The corners of a child's bounds do not bound it under a parent's envelope, which may carry it
// into view from outside: such children are drawn, not culled.
TEST(DrawingObject, ChildrenUnderAnEnvelopeAreNotCulledByTheirCorners) {
  // Above the picture; the middle of its lower edge is what the envelope pulls down into it.
  const LongPoint outline[] = {{0, -200}, {100, -200}, {100, -100}, {50, -100}, {0, -100}};
  auto shape = MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(0, outline, true));
  const CSolidFill red(RgbRecord(255, 0, 0));
  const auto fill = AttributeRecordOf<CFill>(&red, kAttributeCodeFill);
  shape->SetFill(&*fill, 0);
  auto group = MakeRef<CGroupObject>();
  group->AddChild(shape);
  CObjectTransform transform;
  CEnvelope& envelope = transform.envelopes.items.emplace_back();
  ASSERT_TRUE(InitEnvelope({0, -200, 100, -100}, 2, 1, false, envelope));
  envelope.grid[4] = {50, 150};  // the lower middle grid point
  group->SetTransform(transform);

  ScopedRealDefaults defaults;
  PixelContext pixels(200, 200);
  ASSERT_TRUE(group->Draw(pixels.context, 0, 0));
  EXPECT_EQ(pixels.device->picture.At(50, 50), 0xFF0000u);
}

}  // namespace
}  // namespace crv
