/*
 * Tests how the region store numbers and sorts regions, and which of them a request draws in.
 * Regions go in through Register, PrepareRequest builds a scan entry list from the request and the
 * stored objects it meets, and FinishRequest takes that result back by move. The finish code
 * decides whether the request stays behind as a new object, so the order of these calls determines
 * what the next request sees. The last test checks that malformed clip trees are searched without
 * hanging.
 */
#include "render/clip/region_store.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

using Points = std::vector<LongPoint>;
using Spans = std::vector<std::span<const LongPoint>>;

// Four corners in ring order; the first is not repeated at the end.
Points Box(const LongRect& r) {
  return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

int32_t Register(CRegionStore& store, const LongRect& r) {
  // The span passed below only views these points, so they need a name and must live through the
  // call.
  const Points box = Box(r);
  return store.RegisterRegion(Spans{box}, false, r);
}

TEST(RegionStore, ObjectsAreSortedByLeftBoundLaterFirst) {
  CRegionStore store;
  EXPECT_EQ(Register(store, {50, 0, 60, 10}), 0);
  EXPECT_EQ(Register(store, {10, 0, 20, 10}), 1);
  EXPECT_EQ(Register(store, {50, 5, 70, 10}), 2);
  EXPECT_EQ(Register(store, {-5, 0, 0, 10}), 3);
  // Left bounds ascend: -5 (3), 10 (1), then the tie at 50, where the later object 2 comes before
  // object 0.
  EXPECT_EQ(store.sorted(), (std::vector<uint16_t>{3, 1, 2, 0}));
  EXPECT_TRUE(store.object(2).clipRegion);
}

TEST(RegionStore, RequestsGatherTheOverlappingLeavesAndOccluders) {
  CRegionStore store;
  const int32_t inTree = Register(store, {0, 0, 100, 100});
  const int32_t notInTree = Register(store, {0, 0, 100, 100});
  const int32_t farRight = Register(store, {500, 0, 600, 100});
  const int32_t below = Register(store, {0, 200, 100, 300});
  // A negative number would wrap to a large index in the uint16_t casts below.
  ASSERT_GE(below, 0);
  // An intersection of the first region with the far one.
  const std::vector<ClipNode> nodes{{.operation = ClipOperation::Leaf, .left = uint16_t(inTree)},
                                    {.operation = ClipOperation::Leaf, .left = uint16_t(farRight)},
                                    {.operation = ClipOperation::Intersection,
                                     .leftIsNode = true,
                                     .rightIsNode = true,
                                     .left = 0,
                                     .right = 1},
                                    {.operation = ClipOperation::Leaf, .left = uint16_t(below)}};
  const Points shape = Box({20, 20, 80, 80});
  const Spans subs{shape};
  const RequestShape request{.subPolygons = subs, .bounds = {20, 20, 80, 80}, .filled = true};
  // Root 2 reaches only the leaves for inTree and farRight, and farRight starts at 500, past the
  // request's right edge of 80. Node 3 is not under the root, and notInTree overlaps but no node
  // names it.
  auto prepared = PrepareRequest(store, nodes, 2, request, {});
  ASSERT_TRUE(prepared);
  ASSERT_EQ(prepared->entries.size(), 2u);
  EXPECT_EQ(prepared->entries[0].kind, ScanEntryKind::Request);
  EXPECT_TRUE(prepared->entries[0].filled);
  EXPECT_EQ(prepared->entries[1].kind, ScanEntryKind::Clip);
  EXPECT_EQ(prepared->entries[1].objectNumber, inTree);
  // One slot per stored object, holding its index in entries or -1: object 0 is entry 1.
  EXPECT_EQ(prepared->objectMap, (std::vector<int16_t>{1, -1, -1, -1}));
  EXPECT_EQ(notInTree, 1);

  // Stored as an occluder, the request takes part in the next one, whatever the tree.
  ASSERT_TRUE(FinishRequest(store, std::move(*prepared), FinishCode::StoreOccluder));
  ASSERT_EQ(store.objectCount(), 5u);
  EXPECT_FALSE(store.object(4).clipRegion);
  EXPECT_TRUE(store.object(4).filled);
  // Without a root the clip region inTree drops out, so the second entry can only come from the
  // stored request.
  auto next = PrepareRequest(store, nodes, kNoClipRoot, request, {});
  ASSERT_TRUE(next);
  ASSERT_EQ(next->entries.size(), 2u);
  EXPECT_EQ(next->entries[1].kind, ScanEntryKind::Occluder);
  EXPECT_EQ(next->entries[1].objectNumber, 4);
  EXPECT_TRUE(FinishRequest(store, std::move(*next), FinishCode::Discard));
  EXPECT_EQ(store.objectCount(), 5u);
}

TEST(RegionStore, AnEmptyStoreGivesTheRequestAlone) {
  const CRegionStore store;
  const Points line{{0, 0}, {10, 10}};
  const Spans subs{line};
  const auto prepared =
      PrepareRequest(store, {}, kNoClipRoot, {.polyline = true, .subPolygons = subs}, {});
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->entries.size(), 1u);
  // The map has a slot per stored object, so no objects means no slots.
  EXPECT_TRUE(prepared->objectMap.empty());
  EXPECT_TRUE(prepared->entries[0].polyline);
  EXPECT_EQ(prepared->edges->kind, EdgeKind::Polyline);
}

TEST(RegionStore, HatchedShapesBringTheirLines) {
  CRegionStore store;
  const Points shape = Box({0, 0, 100, 100});
  const Spans subs{shape};
  const RequestShape hatched{
      .subPolygons = subs, .bounds = {0, 0, 100, 100}, .hatch = HatchType::Horizontal};
  const RequestSettings settings{.hatchSteps = {.horizontal = 8}};
  auto prepared = PrepareRequest(store, {}, kNoClipRoot, hatched, settings);
  ASSERT_TRUE(prepared);
  ASSERT_NE(prepared->entries[0].hatchSegments, nullptr);
  // A step of 8 fits 12 times into 100 (12 * 8 = 96), and two end points per line make 24.
  EXPECT_EQ(prepared->entries[0].hatchSegments->points.size(), 24u);
  ASSERT_TRUE(FinishRequest(store, std::move(*prepared), FinishCode::StoreOccluder));
  // The unfilled occluder keeps its hatch and gets lines for the next request.
  EXPECT_EQ(store.object(0).hatch, HatchType::Horizontal);
  const auto next = PrepareRequest(store, {}, kNoClipRoot, hatched, settings);
  ASSERT_TRUE(next);
  ASSERT_EQ(next->entries.size(), 2u);
  EXPECT_NE(next->entries[1].hatchSegments, nullptr);
}

TEST(RegionStore, DamagedTreesEnd) {
  // A node that names itself, and an index past the table.
  const std::vector<ClipNode> loop{{.operation = ClipOperation::Union,
                                    .leftIsNode = true,
                                    .rightIsNode = true,
                                    .left = 0,
                                    .right = 9}};
  // Node 0 leads back to itself on the left and to index 9 of a one-node table on the right, so
  // the search for object 3 must give up on both sides.
  EXPECT_FALSE(IsClipLeaf(loop, 0, 3));
  // Here the starting index itself is past the end.
  EXPECT_FALSE(IsClipLeaf(loop, 5, 3));
}

}  // namespace
}  // namespace crv
