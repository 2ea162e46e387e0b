/*
 * Calls a render context's drawing primitives and checks what a fake device was handed: an
 * element's kind, rectangle and points, a metafile's rectangles, or the attributes in force. Draws
 * pile up in fake.device->drawn, so a test clears that list before inspecting another primitive
 * through Drawn(). Later tests cover the state a call must put back and what an open path
 * collects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

#include "render/context/render_context.h"
#include "support/render/fake_attributes.h"

namespace crv {
namespace {

// The device takes brush and pen, so every primitive reaches it as one element list.
class PrimitivesTest : public ::testing::Test {
 protected:
  PrimitivesTest() { fake.device->selects = kDeviceDrawsFill | kDeviceDrawsLine; }
  // Expects exactly one recorded draw and gives its first element. The reference points into
  // drawn, so it must not be kept across a clear().
  const CGraphicElement& Drawn() {
    EXPECT_EQ(fake.device->drawn.size(), 1u);
    return fake.device->drawn.back().elements.front();
  }

  // Members are built in this order: the defaults must exist before the context in fake picks them
  // up, and they outlast it.
  ScopedFakeDefaults defaults;
  FakeContext fake;
  CRenderContext& context = fake.context;
};

TEST_F(PrimitivesTest, DerivedShapes) {
  const struct {
    const char* name;
    std::function<bool(CRenderContext&)> draw;
    GraphicElementKind kind;
    LongRect rect;
  } cases[] = {
      {"round rect without corners",
       [](CRenderContext& c) {
         // One zero corner size is enough for a plain rectangle, even with the other at 5.
         return c.DrawRoundRect({0, 0, 10, 10}, 0, 5);
       },
       GraphicElementKind::Rect,
       {0, 0, 10, 10}},
      {"circle on a diameter",
       [](CRenderContext& c) {
         // The midpoint -1.5 and the radius 1.5 are both cut towards zero, giving radius 1 about
         // (-1, 0): x from -2 to 0, y from -1 to 1.
         return c.DrawCircleOnDiameter({-3, 0}, {0, 0});
       },
       GraphicElementKind::Ellipse,
       {-2, -1, 0, 1}},
      {"circle on one point",
       [](CRenderContext& c) {
         return c.DrawCircleOnDiameter({4, 5}, {4, 5});
       },
       GraphicElementKind::Ellipse,
       {4, 5, 4, 5}},
      {"square",
       [](CRenderContext& c) {
         // The first point is the centre; half the side comes out as 7, so the smaller offset of 3
         // does not narrow the square.
         return c.DrawSquare({0, 0}, {3, -7});
       },
       GraphicElementKind::Rect,
       {-7, -7, 7, 7}},
      {"circle",
       [](CRenderContext& c) {
         return c.DrawCircle({10, 10}, 5);
       },
       GraphicElementKind::Ellipse,
       {5, 5, 15, 15}},
  };
  for (const auto& [name, draw, kind, rect] : cases) {
    fake.device->drawn.clear();
    EXPECT_TRUE(draw(context)) << name;
    EXPECT_EQ(Drawn().kind, kind) << name;
    EXPECT_EQ(Drawn().rect, rect) << name;
  }
}

TEST_F(PrimitivesTest, PointPrimitivesBuildClosedPolylinesAndBeziers) {
  EXPECT_TRUE(context.DrawStar({0, 0}, {0, -100}, 5, 40));
  EXPECT_EQ(Drawn().kind, GraphicElementKind::Polyline);
  EXPECT_TRUE(Drawn().closed);
  // Five tips and five inner corners make 10; the lower bound leaves room for a repeated closing
  // point.
  EXPECT_GE(Drawn().points.size(), 10u);
  fake.device->drawn.clear();
  EXPECT_TRUE(context.DrawArcThroughPoints({0, 0}, {200, 0}, {100, 100}, false, false, false));
  EXPECT_EQ(Drawn().kind, GraphicElementKind::Bezier);
  EXPECT_EQ(Drawn().segmentPoints, 3);
}

// An element holds at most kMaxPointCount points: a longer list fails instead of drawing an
// empty element and reporting success.
TEST_F(PrimitivesTest, PointListsBeyondWhatAnElementHoldsFail) {
  const struct {
    const char* name;
    std::function<bool(CRenderContext&, std::span<const LongPoint>)> draw;
  } cases[] = {
      {"polyline", [](CRenderContext& c, auto p) { return c.DrawPolyline(p, false); }},
      {"bezier", [](CRenderContext& c, auto p) { return c.DrawBezier(p, false, 3); }},
      {"spline", [](CRenderContext& c, auto p) { return c.DrawSpline(p, false, 0); }},
      {"curve", [](CRenderContext& c, auto p) { return c.DrawCurve(p, false, 1, 0); }},
  };
  std::vector<LongPoint> points(kMaxPointCount + 1);
  // y runs from 0 to 6 and starts over, so neighbouring points always differ.
  for (size_t i = 0; i < points.size(); ++i) points[i] = {int32_t(i), int32_t(i % 7)};
  const std::span<const LongPoint> all(points);
  for (const auto& [name, draw] : cases) {
    fake.device->drawn.clear();
    EXPECT_TRUE(draw(context, all.first(kMaxPointCount))) << name;
    EXPECT_EQ(Drawn().points.size(), kMaxPointCount) << name;
    fake.device->drawn.clear();
    EXPECT_FALSE(draw(context, all)) << name;
    EXPECT_TRUE(fake.device->drawn.empty()) << name;
  }
}

TEST_F(PrimitivesTest, MetafilesPlayIntoTheMappedRectangle) {
  CMatrix half = kIdentityMatrix;
  half.a = half.d = 0.5;
  half.tx = 7;
  // x maps to x / 2 + 7 and y to y / 2, so the right edge 25400 lands on 12707.
  context.SetViewMatrix(half);
  EXPECT_TRUE(context.DrawMetafile(nullptr, {0, 0, 25400, 12700}, 300));
  // The source is sized before the view matrix applies: 25400 * 300 / 25400 = 300 wide, 12700 *
  // 300 / 25400 = 150 high. A last argument of 0 passes no source rectangle.
  EXPECT_EQ(fake.device->metafileSource, (LongRect{0, 0, 300, 150}));
  EXPECT_EQ(fake.device->metafileDestination, (LongRect{7, 0, 7 + 12700, 6350}));
  EXPECT_TRUE(context.DrawMetafile(nullptr, {0, 0, 25400, 12700}, 0));
  EXPECT_FALSE(fake.device->metafileSource);

  // Products that would wrap in 32 bits are taken wide.
  EXPECT_TRUE(context.DrawMetafile(nullptr, {0, 0, 2000000000, 1000}, 300));
  EXPECT_EQ(fake.device->metafileSource->right, int32_t(2000000000LL * 300 / 25400));

  // Bounds are replaced, not widened, and the metafile still plays while drawing.
  context.renderFlags |= RF_BOUNDS;
  // Wider than the metafile's rectangle on all sides, so a union would leave these values. The
  // halving view matrix is still set, yet the bounds come out unscaled.
  context.bounds = {-100, -100, 100, 100};
  const int played = fake.device->metafilesPlayed;
  EXPECT_TRUE(context.DrawMetafile(nullptr, {10, 20, 30, 40}, 0));
  EXPECT_EQ(context.bounds, (LongRect{10, 20, 30, 40}));
  EXPECT_EQ(fake.device->metafilesPlayed, played + 1);

  // Devices that cannot play metafiles get nothing, and the answer is still success.
  fake.device->caps.outputCaps = 0;
  EXPECT_TRUE(context.DrawMetafile(nullptr, {10, 20, 30, 40}, 0));
  EXPECT_EQ(fake.device->metafilesPlayed, played + 1);
}

TEST_F(PrimitivesTest, InversionsBorrowTheirAttributesAndPutTheOwnedOnesBack) {
  const FakeFill mine(FT_SOLID, "mine");
  context.SetFill(true, &mine);
  // Kept to compare by address: the slot must get this same clone back, not a new one.
  const CFill* owned = context.fill.get();
  // The device keeps what it was handed for the last primitive.
  context.InvertRect({0, 0, 10, 10});
  EXPECT_EQ(fake.device->rop2, R2_NOT);
  EXPECT_EQ(fake.device->lineStyle, &defaults.noLine);
  EXPECT_EQ(fake.device->fill, &defaults.blackWindingFill);
  EXPECT_EQ(context.fill.get(), owned);
  EXPECT_TRUE(context.fill.owned());
  // The context has its own mode again while the device still holds R2_NOT from the inversion.
  EXPECT_EQ(context.rop2, R2_COPYPEN);
  EXPECT_EQ(context.lineStyle.get(), &defaults.blackPen);

  const LongPoint points[] = {{0, 0}, {10, 0}, {10, 10}};
  context.InvertPolygon(points, true);
  EXPECT_EQ(fake.device->lineStyle, &defaults.blackPen);
  EXPECT_EQ(fake.device->rop2, R2_NOT);

  const FakeFill other(FT_SOLID, "other");
  context.FillRectangle({0, 0, 5, 5}, &other);
  EXPECT_EQ(fake.device->fill, &other);
  EXPECT_EQ(fake.device->lineStyle, &defaults.noLine);
  context.FillRectangle({0, 0, 5, 5}, nullptr);
  // Null means the context's current fill here, whereas SetFill takes null as the shared default.
  EXPECT_EQ(fake.device->fill, owned);
  EXPECT_EQ(context.fill.get(), owned);
}

TEST_F(PrimitivesTest, WithAPathOpenShapesGoIntoThePathButMetafilesDraw) {
  ASSERT_EQ(context.StartPath(3, 0), 1);
  EXPECT_TRUE(context.DrawRectangle({0, 0, 10, 10}));
  EXPECT_TRUE(context.DrawEllipse({0, 0, 10, 10}));
  EXPECT_TRUE(fake.device->drawn.empty());
  size_t entries = 0;
  // Summed over the figures, so the test does not depend on how the two shapes are split among
  // them.
  for (const PathFigure& figure : context.path->figures) entries += figure.entries.size();
  EXPECT_EQ(entries, 2u);
  EXPECT_TRUE(context.DrawMetafile(nullptr, {0, 0, 10, 10}, 0));
  EXPECT_EQ(fake.device->metafilesPlayed, 1);
  EXPECT_TRUE(context.FinishPath(false));
  // The shapes reach the device as one path when it is finished, not one by one.
  EXPECT_EQ(RenderLog(), (std::vector<std::string>{"device path"}));
}

}  // namespace
}  // namespace crv
