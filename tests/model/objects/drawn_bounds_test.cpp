// Drawn bounds are measured by drawing in bounds mode with the object's attributes: a wide pen
// widens them, the geometry alone gives the path bounds, and a group measures its children with
// the attributes it imposes.
#include <gtest/gtest.h>

#include "base/byte_stream.h"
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

}  // namespace
}  // namespace crv
