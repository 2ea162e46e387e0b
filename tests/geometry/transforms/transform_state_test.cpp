#include "geometry/transforms/transform_state.h"

#include <gtest/gtest.h>

namespace crv {
namespace {

CObjectTransform Translation(double tx, double ty) {
  CObjectTransform t;
  t.matrix.tx = tx;
  t.matrix.ty = ty;
  return t;
}
CObjectTransform Scale(double s) {
  CObjectTransform t;
  t.matrix.a = t.matrix.d = s;
  return t;
}

TEST(TransformState, AFreshStateMapsEverythingToItself) {
  TransformState s;
  InitTransformState(s);
  LongPoint p{12, -7};
  LongRect r{1, 2, 30, 40};
  MapPointToDevice(p, s);
  MapRectToView(r, s);
  UnmapRectFromDevice(r, s);
  EXPECT_EQ(p, (LongPoint{12, -7}));
  EXPECT_EQ(r, (LongRect{1, 2, 30, 40}));
}

TEST(TransformState, TheTopOfTheStackAppliesFirstAndPopsAreSeen) {
  TransformState s;
  InitTransformState(s);
  ASSERT_TRUE(PushTransform(Translation(100, 0), s.stack));  // T1
  ASSERT_TRUE(PushTransform(Scale(2), s.stack));             // T2, applied first
  s.staleFlags |= kFullMatrixStale | kStackMatrixStale;
  LongPoint p{10, 10};
  MapPointToWorld(p, s);
  EXPECT_EQ(p, (LongPoint{120, 20}));

  // A device-level map folds the push in; the view level must still see it.
  s.viewMatrix = Scale(10).matrix;
  s.viewDeviceMatrix = s.viewMatrix;
  s.staleFlags |= kFullMatrixStale | kStackViewMatrixStale;
  LongPoint d{1, 1};
  MapPointToDevice(d, s);
  EXPECT_EQ(d, (LongPoint{1020, 20}));
  ASSERT_TRUE(PopTransform(s.stack));
  s.staleFlags |= kFullMatrixStale | kStackMatrixStale;
  LongPoint first{1, 1};
  MapPointToDevice(first, s);
  LongPoint v{1, 1};
  MapPointToView(v, s);
  EXPECT_EQ(first, (LongPoint{1010, 10}));
  EXPECT_EQ(v, (LongPoint{1010, 10}));
}

TEST(TransformState, ElementsGoThroughTheStackOrHandBackAMatrix) {
  TransformState s;
  InitTransformState(s);
  s.viewDeviceMatrix = Scale(3).matrix;
  s.staleFlags |= kFullMatrixStale;
  const LongPoint points[] = {{1, 1}, {2, 2}};
  CGraphicElement e = InitPointElement(GraphicElementKind::Polyline, points, false, 3, 0);
  const CGraphicElement original = e;
  CMatrix out;
  MapElementThroughStack(e, &out, true, s);
  EXPECT_EQ(e, original);
  EXPECT_EQ(out, s.viewDeviceMatrix);
  MapElementThroughStack(e, &out, false, s);
  EXPECT_EQ(out, s.fullMatrix);
  MapElementThroughStack(e, nullptr, false, s);
  EXPECT_EQ(e.points[1], (LongPoint{6, 6}));
}

}  // namespace
}  // namespace crv
