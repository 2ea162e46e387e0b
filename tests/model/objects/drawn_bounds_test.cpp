// Drawn bounds are measured by drawing in bounds mode with the object's attributes: a wide pen
// widens them, the geometry alone gives the path bounds, and a group measures its children with
// the attributes it imposes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "geometry/matrix.h"
#include "geometry/point_kernels.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
#include "model/primitives/compound_primitive.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "render/attributes/geometric_line.h"
#include "render/attributes/plain_fills.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

AttributeRecord WidePenRecord(int32_t width) {
  CGeometricLineStyle pen;
  pen.widths[0] = pen.widths[1] = width;
  pen.fill = std::make_unique<CSolidFill>(RgbRecord(0, 0, 0));
  ByteWriter writer;
  EXPECT_TRUE(pen.Write(writer));
  return AttributeRecord{.code = kAttributeCodeLineStyle, .data = writer.bytes()};
}

RefPtr<CPathShape> Box(const LongRect& rect) {
  return MakeRef<CPathShape>(MakeRef<CRectPrimitive>(rect, 0));
}

TEST(DrawnBounds, AWidePenWidensTheDrawnBoundsButNotThePathBounds) {
  CRenderContext context;
  auto box = Box({0, 0, 1000, 500});
  const AttributeRecord pen = WidePenRecord(100);
  box->SetLineStyle(&pen, 0);
  box->Offset(LongPoint{2000, 0});
  EXPECT_EQ(box->GetPathBounds(&context), (LongRect{2000, 0, 3000, 500}));
  const LongRect drawn = box->GetDrawnBounds(&context);
  EXPECT_NEAR(drawn.left, 1950, 2);
  EXPECT_NEAR(drawn.top, -50, 2);
  EXPECT_NEAR(drawn.right, 3050, 2);
  EXPECT_NEAR(drawn.bottom, 550, 2);
  // The context is left as it was found.
  EXPECT_EQ(context.GetRenderFlags(), RF_DRAW);
  EXPECT_EQ(context.transforms.stack.size(), 0u);
}

TEST(DrawnBounds, AGroupMeasuresItsChildrenWithTheLineStyleItImposes) {
  CRenderContext context;
  auto group = MakeRef<CGroupObject>();
  group->AddChild(Box({0, 0, 1000, 500}));
  const AttributeRecord pen = WidePenRecord(200);
  // The group imposes its line style (high byte of the attribute bits).
  group->SetLineStyle(&pen, 0x0300);
  group->Offset(LongPoint{0, 1000});
  const LongRect drawn = group->GetDrawnBounds(&context);
  EXPECT_NEAR(drawn.left, -100, 2);
  EXPECT_NEAR(drawn.top, 900, 2);
  EXPECT_NEAR(drawn.right, 1100, 2);
  EXPECT_NEAR(drawn.bottom, 1600, 2);
  EXPECT_EQ(group->GetPathBounds(&context), (LongRect{0, 1000, 1000, 1500}));
}

// `segments` cubic Béziers around an ellipse about (50000, 40000), 30000 by 20000 units, each
// segment's handles pulled out a third further than a true arc's so that the curve, not the
// on-curve points, reaches the extremes. `turns` below 1 leaves the figure open.
std::vector<LongPoint> BezierRing(size_t segments, double turns) {
  const double step = 2 * std::numbers::pi * turns / double(segments);
  const double handle = 4.0 / 3.0 * std::tan(step / 4) * 4 / 3;
  const auto at = [&](double a, double along) {
    return LongPoint{int32_t(std::lround(50000 + 30000 * (std::cos(a) - along * std::sin(a)))),
                     int32_t(std::lround(40000 + 20000 * (std::sin(a) + along * std::cos(a))))};
  };
  std::vector<LongPoint> points{at(0.3, 0)};
  for (size_t i = 0; i < segments; ++i) {
    const double a = 0.3 + step * double(i), b = 0.3 + step * double(i + 1);
    points.insert(points.end(), {at(a, handle), at(b, -handle), at(b, 0)});
  }
  if (turns == 1) points.back() = points.front();
  return points;
}

// The exact bounds of a chain of cubics: the end points and every zero of a derivative inside a
// segment, from the quadratic formula.
std::array<double, 4> CubicChainBounds(std::span<const LongPoint> p) {
  const double x0 = p[0].x, y0 = p[0].y;
  std::array<double, 4> box{x0, y0, x0, y0};
  const auto extend = [&](double x, double y) {
    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  };
  for (size_t i = 0; i + 3 < p.size(); i += 3) {
    const auto along = [&](auto coordinate, double t) {
      const double a = coordinate(p[i]), b = coordinate(p[i + 1]), c = coordinate(p[i + 2]),
                   d = coordinate(p[i + 3]), s = 1 - t;
      return s * s * s * a + 3 * s * s * t * b + 3 * s * t * t * c + t * t * t * d;
    };
    const auto x = [](const LongPoint& q) { return double(q.x); };
    const auto y = [](const LongPoint& q) { return double(q.y); };
    const auto extrema = [&](auto coordinate) {
      // B'(t)/3 = A t^2 + B t + C.
      const double a = coordinate(p[i]), b = coordinate(p[i + 1]), c = coordinate(p[i + 2]),
                   d = coordinate(p[i + 3]);
      const double qa = -a + 3 * b - 3 * c + d, qb = 2 * (a - 2 * b + c), qc = b - a;
      std::vector<double> roots;
      if (std::abs(qa) < 1e-12) {
        if (qb != 0) roots.push_back(-qc / qb);
      } else if (const double disc = qb * qb - 4 * qa * qc; disc >= 0) {
        roots = {(-qb + std::sqrt(disc)) / (2 * qa), (-qb - std::sqrt(disc)) / (2 * qa)};
      }
      return roots;
    };
    extend(p[i + 3].x, p[i + 3].y);
    for (const double t : extrema(x))
      if (t > 0 && t < 1) extend(along(x, t), along(y, t));
    for (const double t : extrema(y))
      if (t > 0 && t < 1) extend(along(x, t), along(y, t));
  }
  return box;
}

TEST(DrawnBounds, APolyOfManyBezierSegmentsMeasuresItsCurvesInWorldUnits) {
  // A display's context: 25400 world units are 96 pixels, as a page's bounds are taken.
  CRenderContext context;
  context.SetDeviceMatrix(CMatrix{96.0 / 25400, 0, 0, 96.0 / 25400, 0, 0});
  for (const size_t segments : {1, 28, 29, 60, 100}) {
    for (const double turns : {1.0, 0.75}) {
      const std::vector<LongPoint> points = BezierRing(segments, turns);
      auto shape = MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(kPatternBezier, points, false));
      const std::array<double, 4> exact = CubicChainBounds(points);
      const LongRect drawn = shape->GetDrawnBounds(&context);
      const std::string what =
          std::to_string(segments) + " segments, turns " + std::to_string(turns);
      EXPECT_NEAR(drawn.left, exact[0], 2) << what;
      EXPECT_NEAR(drawn.top, exact[1], 2) << what;
      EXPECT_NEAR(drawn.right, exact[2], 2) << what;
      EXPECT_NEAR(drawn.bottom, exact[3], 2) << what;
    }
  }
  // A wide pen widens the same by half its width, where the outline runs square to an axis.
  for (const size_t segments : {28, 60}) {
    const std::vector<LongPoint> points = BezierRing(segments, 1);
    auto shape = MakeRef<CPathShape>(MakeRef<CPolyPrimitive>(kPatternBezier, points, false));
    const AttributeRecord pen = WidePenRecord(400);
    shape->SetLineStyle(&pen, 0);
    const std::array<double, 4> exact = CubicChainBounds(points);
    const LongRect drawn = shape->GetDrawnBounds(&context);
    EXPECT_NEAR(drawn.left, exact[0] - 200, 4) << segments;
    EXPECT_NEAR(drawn.top, exact[1] - 200, 4) << segments;
    EXPECT_NEAR(drawn.right, exact[2] + 200, 4) << segments;
    EXPECT_NEAR(drawn.bottom, exact[3] + 200, 4) << segments;
  }
}

TEST(DrawnBounds, ShapesDrawnAsOnePathOfSeveralCallsMeasureInWorldUnits) {
  CRenderContext context;
  context.SetDeviceMatrix(CMatrix{96.0 / 25400, 0, 0, 96.0 / 25400, 0, 0});
  // A frame with a hole, two figures of one path, moved by its shape's transform.
  auto compound = MakeRef<CCompoundPrimitive>(1);
  compound->objects().AddTail(Box({0, 0, 60000, 40000}));
  compound->objects().AddTail(Box({10000, 10000, 50000, 30000}));
  auto frame = MakeRef<CPathShape>(compound);
  frame->Offset(LongPoint{10000, 5000});
  EXPECT_EQ(frame->GetDrawnBounds(&context), (LongRect{10000, 5000, 70000, 45000}));
  // A clipped ring of several runs keeps the part of its curve inside the clip.
  const std::vector<LongPoint> points = BezierRing(60, 1);
  const std::array<double, 4> exact = CubicChainBounds(points);
  const LongRect clip{0, 0, 50000, 100000};
  auto clipped =
      MakeRef<CClippedShape>(MakeRef<CPolyPrimitive>(kPatternBezier, points, false), &clip);
  const LongRect drawn = clipped->GetDrawnBounds(&context);
  EXPECT_NEAR(drawn.left, exact[0], 2);
  EXPECT_NEAR(drawn.top, exact[1], 2);
  EXPECT_EQ(drawn.right, 50000);
  EXPECT_NEAR(drawn.bottom, exact[3], 2);
}

// A shape measured once and then changed measures anew: the page fits what it will draw. Each
// change's bounds are those of the box it leaves, with half the pen on every side, the pen scaled
// as the transform scales the box.
TEST(DrawnBounds, AShapeChangedAfterItWasMeasuredMeasuresAnew) {
  const struct {
    const char* change;
    void (*apply)(CPathShape& shape);
    LongRect path;
    LongPoint halfPen;  // Across and down.
  } cases[] = {
      {"geometry",
       [](CPathShape& s) {
         s.SetPrimitive(MakeRef<CRectPrimitive>(LongRect{0, 0, 3000, 2000}, 0));
       },
       {0, 0, 3000, 2000},
       {50, 50}},
      {"line style",
       [](CPathShape& s) {
         const AttributeRecord wider = WidePenRecord(400);
         s.SetLineStyle(&wider, 0);
       },
       {0, 0, 1000, 500},
       {200, 200}},
      {"transform",
       [](CPathShape& s) {
         s.Transform({2, 0, 0, 3, 100, 0});
       },
       {100, 0, 2100, 1500},
       {100, 150}},
      {"transform set",
       [](CPathShape& s) {
         s.SetTransform(CObjectTransform{.matrix = {1, 0, 0, 1, 0, 700}});
       },
       {0, 700, 1000, 1200},
       {50, 50}},
      // Where the turn puts the box is read off its own matrix, below.
      {"quarter turn",
       [](CPathShape& s) {
         s.Rotate({0, 0}, 900);
       },
       {},
       {50, 50}},
      {"offset",
       [](CPathShape& s) {
         s.Offset(LongPoint{-300, 40});
       },
       {-300, 40, 700, 540},
       {50, 50}},
  };
  for (const auto& [change, apply, path, halfPen] : cases) {
    CRenderContext context;
    auto box = Box({0, 0, 1000, 500});
    const AttributeRecord pen = WidePenRecord(100);
    box->SetLineStyle(&pen, 0);
    (void)box->GetPathBounds(&context);
    (void)box->GetDrawnBounds(&context);
    apply(*box);
    LongRect expected = path;
    if (expected == LongRect{}) {
      std::array<LongPoint, 4> corners{{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}};
      TransformPoints(corners, box->GetTransform().matrix);
      expected = PointsBounds(corners);
    }
    const LongRect drawn = box->GetDrawnBounds(&context);
    EXPECT_NEAR(drawn.left, expected.left - halfPen.x, 2) << change;
    EXPECT_NEAR(drawn.top, expected.top - halfPen.y, 2) << change;
    EXPECT_NEAR(drawn.right, expected.right + halfPen.x, 2) << change;
    EXPECT_NEAR(drawn.bottom, expected.bottom + halfPen.y, 2) << change;
    const LongRect geometry = box->GetPathBounds(&context);
    EXPECT_NEAR(geometry.left, expected.left, 1) << change;
    EXPECT_NEAR(geometry.bottom, expected.bottom, 1) << change;
  }
}

}  // namespace
}  // namespace crv
