#include <gtest/gtest.h>

#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "support/model/scoped_registry.h"
#include "support/render/text_engine.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"
#include "text/engine/region/span_region.h"
#include "text/objects/frame_reference.h"
#include "text/objects/frame_shapes.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

const TextFrameGeometry& Geometry(const CTextBody& body) {
  return *body.settings().frameRef->geometry;
}

class FramePlacement : public ::testing::Test {
 protected:
  const ScopedRegistry registry;
  ScopedTextEngine engine;
};

TEST_F(FramePlacement, PointTextStandsAroundItsAnchorByItsAlignmentCodes) {
  const auto body = TestPointText("x", 20);
  constexpr int64_t W = kTextSizeLimit;
  const struct {
    int16_t alignment, vertical;
    int64_t left, top;
  } cases[] = {
      {0, 1, 1000 - W / 2, 2000 - 60},
      {2, 0, 1000 - W, 2000},
      {4, 3, 1000 - W, 2000 - 120},
      {1, 2, 1000, 2000},
      {3, 4, 1000, 2000},
      {5, 5, 1000, 2000},
      {6, 1, 1000, 2000 - 60},
  };
  for (const auto& row : cases) {
    // Six font heights: one paragraph and five more.
    body->PlaceFrame({1000, 2000}, row.alignment, row.vertical, nullptr, 0);
    const TextFrameGeometry& g = Geometry(*body);
    EXPECT_EQ(g.frameRect.left, row.left) << row.alignment << " " << row.vertical;
    EXPECT_EQ(g.frameRect.top, row.top) << row.alignment << " " << row.vertical;
    EXPECT_EQ(g.height, 120) << row.alignment << " " << row.vertical;
    EXPECT_EQ(g.width, row.alignment == 0 ? W / 2 * 2 : W);
    EXPECT_EQ(body->settings().anchor, (LongPoint{1000, 2000}));
    EXPECT_EQ(body->settings().GetAlignment(), row.alignment);
  }
}

TEST_F(FramePlacement, ThreeParagraphsMakeAFrameOfEightFontHeights) {
  const auto body = TestPointText("one\rtwo\rthree", 20);
  body->PlaceFrame({0, 0}, 5, 2, nullptr, 0);
  EXPECT_EQ(Geometry(*body).height, 160);
}

TEST_F(FramePlacement, AVerticalAlignmentDropsTheShapeOfAFrame) {
  const FontRecord font = TestFont(400);
  const ParagraphFormat paragraph;
  auto body = MakeRef<CTextBody>("round text", &font, nullptr, nullptr, nullptr, &paragraph,
                                 nullptr, MakeRef<CEllipsePrimitive>(LongRect{0, 0, 30000, 20000}));
  TextFrame* frame = body->engineFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ShapeKind(), MODE_REGION);
  body->SetVerticalAlignment(3);
  EXPECT_EQ(frame->ShapeKind(), MODE_RECTANGLE);
  EXPECT_EQ(frame->width, 30000);
  EXPECT_EQ(frame->height, 20000);
  EXPECT_EQ(frame->verticalAlignment, 3);
}

TEST_F(FramePlacement, ACopyOfALoadedShapedFrameKeepsItsShape) {
  const ScopedTextClasses classes;
  const FontRecord font = TestFont(400);
  const ParagraphFormat paragraph;
  auto body = MakeRef<CTextBody>("round text", &font, nullptr, nullptr, nullptr, &paragraph,
                                 nullptr, MakeRef<CEllipsePrimitive>(LongRect{0, 0, 30000, 20000}));
  std::vector<RefPtr<CDrawingObject>> read;
  ASSERT_TRUE(ReadObjectItems(WriteObjectItems({MakeRef<CTextObject>(body)}), read));
  ASSERT_EQ(read.size(), 1u);
  auto* loaded = dynamic_cast<CTextObject*>(read[0].get());
  ASSERT_TRUE(loaded && loaded->GetBody());
  // A reference whose shape lives in the engine frame alone, as the stream leaves it.
  loaded->GetBody()->settings().frameRef->region.reset();
  const RefPtr<CTextBody> copy = CTextBody::Clone(*loaded->GetBody());
  TextFrame* frame = copy->engineFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ShapeKind(), MODE_REGION);
  ASSERT_NE(frame->region, nullptr);
  EXPECT_FALSE(frame->region->spans.empty());
  EXPECT_EQ(copy->GetTextString(), "round text");
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

CGraphicElement Square(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const LongPoint points[] = {
      {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  return InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0);
}

TEST_F(FramePlacement, FurtherElementsOfAShapeCombineWithTheFramesRegion) {
  const RefPtr<CTextBody> body = TestPointText("shaped", 400);
  TextFrameRef& ref = *body->settings().frameRef;
  CTextBlock& holder = *body->holder();
  const struct {
    bool (*combine)(CTextBlock&, CGraphicElement&, TextFrameRef&);
    int32_t x0, x1;
  } cases[] = {{IntersectFrameWithElement, 10000, 20000}, {SubtractElementFromFrame, 0, 10000}};
  for (const auto& row : cases) {
    CElementList first;
    ASSERT_TRUE(AppendElement(Square(0, 0, 20000, 20000), first));
    ASSERT_TRUE(SetFrameFromElements(holder, first, CMatrix{}, nullptr, false, ref));
    EXPECT_EQ(ref.geometry->frameRect, (LongRect{0, 0, 20000, 20000}));
    CGraphicElement second = Square(10000, -5000, 30000, 25000);
    ASSERT_TRUE(row.combine(holder, second, ref));
    ASSERT_TRUE(ref.region && !ref.region->spans.empty());
    for (const Span& span : ref.region->spans) {
      EXPECT_GE(span.x0 + ref.region->offsetX, row.x0 - kFrameRowStep);
      EXPECT_LE(span.x1 + ref.region->offsetX, row.x1 + kFrameRowStep);
    }
    EXPECT_EQ(body->engineFrame()->ShapeKind(), MODE_REGION);
  }
}

}  // namespace
}  // namespace crv
