// Drawn bounds are measured by drawing in bounds mode with the object's attributes: a wide pen
// widens them, the geometry alone gives the path bounds, and a group measures its children with
// the attributes it imposes.
#include <gtest/gtest.h>

#include <array>

#include "base/byte_stream.h"
#include "geometry/matrix.h"
#include "geometry/point_kernels.h"
#include "model/objects/group.h"
#include "model/objects/path_shape.h"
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
