/*
 * Checks the state that carries points from object coordinates through world and view to device
 * coordinates, and back. Pushed transforms lead to the world level, the view matrix to the view
 * level and the device matrix to the device level. Matrices derived from these are kept in the
 * state, and stale flags say which must be worked out again, so whoever changes a matrix has to
 * set the right flags. The tests switch between levels and change matrices between calls to show
 * that no outdated result is used.
 */
#include "geometry/transforms/transform_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace crv {
namespace {

CObjectTransform Moving(double tx, double ty) { return {{1, 0, 0, 1, tx, ty}, {}}; }

TransformState Fresh() {
  TransformState state;
  InitTransformState(state);
  return state;
}

// Keeps the rule that viewDeviceMatrix is the view matrix followed by the device matrix. Both
// derived matrices depend on the view, so both are marked stale; the flags are added with OR to
// keep those already set.
void SetView(TransformState& state, const CMatrix& view) {
  state.viewMatrix = view;
  state.viewDeviceMatrix = MultiplyMatrix(state.viewMatrix, state.deviceMatrix);
  state.staleFlags |= kStaleFullMatrix | kStaleStackViewMatrix;
}

// The product of stack and view does not involve the device matrix, so only the full matrix
// becomes stale.
void SetDevice(TransformState& state, const CMatrix& device) {
  state.deviceMatrix = device;
  state.viewDeviceMatrix = MultiplyMatrix(state.viewMatrix, state.deviceMatrix);
  state.staleFlags |= kStaleFullMatrix;
}

TEST(TransformState, AFreshStateMapsEverythingToItself) {
  TransformState state = Fresh();
  state.staleFlags = 0xF8;
  InitTransformState(state);
  // Initialising a state neither clears these bits nor sets the lower three.
  EXPECT_EQ(state.staleFlags, 0xF8);
  using PointsMap = void (*)(std::span<LongPoint>, TransformState&);
  using RectMap = void (*)(LongRect&, TransformState&);
  for (PointsMap map :
       {MapPointsToWorld, MapPointsToView, MapPointsToDevice, MapVectorsToWorld, MapVectorsToView,
        MapVectorsToDevice, UnmapPointsFromWorld, UnmapPointsFromView, UnmapPointsFromDevice,
        UnmapVectorsFromWorld, UnmapVectorsFromView, UnmapVectorsFromDevice}) {
    // The extreme coordinates would show an overflow or a loss of precision even in an identity
    // mapping.
    std::vector<LongPoint> points = {{3, -4}, {INT32_MIN, INT32_MAX}};
    const auto before = points;
    map(points, state);
    EXPECT_EQ(points, before);
  }
  for (RectMap map :
       {MapRectToWorld, MapRectToView, MapRectToDevice, MapVectorRectToWorld, MapVectorRectToView,
        MapVectorRectToDevice, UnmapRectFromWorld, UnmapRectFromView, UnmapRectFromDevice,
        UnmapVectorRectFromWorld, UnmapVectorRectFromView, UnmapVectorRectFromDevice}) {
    LongRect r{1, 2, 30, 40};
    map(r, state);
    EXPECT_EQ(r, (LongRect{1, 2, 30, 40}));
  }
}

TEST(TransformState, TheInnermostTransformAppliesFirst) {
  TransformState state = Fresh();
  ASSERT_TRUE(PushTransform(CObjectTransform{{2, 0, 0, 2, 0, 0}, {}}, state));
  ASSERT_TRUE(PushTransform(Moving(10, 0), state));
  LongPoint p{1, 1};
  MapPointToWorld(p, state);
  EXPECT_EQ(p, (LongPoint{22, 2}));
  ASSERT_TRUE(PopTransform(state));
  p = {1, 1};
  // With the translation popped only the doubling is left. A matrix kept from before the pop would
  // give (22, 2) again.
  MapPointToWorld(p, state);
  EXPECT_EQ(p, (LongPoint{2, 2}));
  ASSERT_TRUE(PopTransform(state));
  EXPECT_FALSE(PopTransform(state));
}

TEST(TransformState, EachLevelAddsItsMatrix) {
  TransformState state = Fresh();
  SetView(state, {3, 0, 0, 3, 0, 0});
  SetDevice(state, {1, 0, 0, 1, 100, 0});
  ASSERT_TRUE(PushTransform(Moving(1, 0), state));
  // A device-level map first, then a view-level one still sees the pushed transform.
  LongPoint device{0, 0};
  MapPointToDevice(device, state);
  // The push adds 1, the view triples it to 3 and the device adds 100.
  EXPECT_EQ(device, (LongPoint{103, 0}));
  LongPoint view{0, 0};
  MapPointToView(view, state);
  EXPECT_EQ(view, (LongPoint{3, 0}));
  // Setting only the device matrix leaves the view level alone.
  SetDevice(state, {1, 0, 0, 1, 0, 50});
  view = {0, 0};
  MapPointToView(view, state);
  EXPECT_EQ(view, (LongPoint{3, 0}));
  device = {0, 0};
  MapPointToDevice(device, state);
  EXPECT_EQ(device, (LongPoint{3, 50}));
  // The inverse runs backwards: (3, 50) loses the 50, is divided by 3 and then moves back by 1.
  UnmapPointsFromDevice(std::span(&device, 1), state);
  EXPECT_EQ(device, (LongPoint{0, 0}));
  LongPoint v{2, 2};
  MapVectorToDevice(v, state);
  // Vectors take the scale but no translation: 2 becomes 6, and neither the pushed 1 nor the
  // device's 50 is added.
  EXPECT_EQ(v, (LongPoint{6, 6}));
}

TEST(TransformState, EnvelopesDistortPointsButNotRectangles) {
  TransformState state = Fresh();
  SetDevice(state, {1, 0, 0, 1, 1000, 0});
  CObjectTransform bent;
  CEnvelope e;
  ASSERT_TRUE(InitEnvelope({0, 0, 100, 100}, 1, 1, false, e));
  e.grid[1] = {200, 0};
  bent.envelopes.items.push_back(e);
  ASSERT_TRUE(PushTransform(bent, state));
  EXPECT_EQ(state.stack.envelopeEntries, 1);
  LongPoint p{100, 0};
  MapPointToDevice(p, state);
  // The envelope takes (100, 0) to its moved grid point (200, 0), and the device matrix then adds
  // 1000.
  EXPECT_EQ(p, (LongPoint{1200, 0}));
  LongRect r{0, 0, 100, 100};
  MapRectToDevice(r, state);
  // Rectangles go through the matrices alone, so the right edge is 1100 and not 1200.
  EXPECT_EQ(r, (LongRect{1000, 0, 1100, 100}));
  LongPoint back{1100, 0};
  UnmapPointsFromDevice(std::span(&back, 1), state);
  // Unmapping undoes the matrices but not the envelope, so it is no inverse of the point mapping
  // here: 1200 would come back as 200.
  EXPECT_EQ(back, (LongPoint{100, 0}));
}

TEST(TransformState, ElementsTakeTheMatrixOrLeaveItToTheCaller) {
  TransformState state = Fresh();
  SetDevice(state, {2, 0, 0, 2, 0, 0});
  const CGraphicElement original = InitRectElement(GraphicElementKind::Rect, {0, 0, 10, 10});
  CGraphicElement e = original;
  CMatrix out;
  MapElementThroughStack(e, &out, true, state);
  // Given a place for the matrix, the call leaves the element alone and hands over the matrix for
  // the caller to apply.
  EXPECT_EQ(e, original);
  EXPECT_EQ(out, state.viewDeviceMatrix);
  ASSERT_TRUE(PushTransform(Moving(5, 0), state));
  MapElementThroughStack(e, &out, false, state);
  EXPECT_EQ(e, original);
  EXPECT_EQ(out, state.fullMatrix);
  // The pushed move of 5 comes before the doubling, so the translation is 10.
  EXPECT_EQ(out, (CMatrix{2, 0, 0, 2, 10, 0}));
  // Without a place for the matrix the element itself is mapped: x from 0..10 to 5..15 to 10..30,
  // y to 0..20.
  MapElementThroughStack(e, nullptr, false, state);
  EXPECT_EQ(e.rect, (LongRect{10, 0, 30, 20}));
  CElementList list;
  ASSERT_TRUE(AppendElement(original, list));
  MapElementListThroughStack(list, nullptr, true, state);
  EXPECT_EQ(list[0].rect, (LongRect{10, 0, 30, 20}));
}

}  // namespace
}  // namespace crv
