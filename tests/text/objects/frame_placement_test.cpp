/*
 * Checks where text frames end up: how point text stands around its anchor and grows, how shapes
 * enter or leave a frame, and what a copy shares with its original. The tests use one fixture,
 * whose engine outlives the bodies local to each test. Small helpers read geometry, lines and run
 * formats back from the body and its engine, so the checks rest on the placed result. Growth is
 * checked against a plain loop written here, which places a second, equal body step by step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "support/model/scoped_registry.h"
#include "support/render/text_engine.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"
#include "text/engine/engine_objects.h"
#include "text/engine/region/span_region.h"
#include "text/engine/text_engine.h"
#include "text/objects/frame_reference.h"
#include "text/objects/frame_shapes.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// Follows both pointers without a check, so the body must already have a frame reference with
// geometry. The tests fetch the geometry again after each placing.
const TextFrameGeometry& Geometry(const CTextBody& body) {
  return *body.settings().frameRef->geometry;
}

// The registry is declared first, so it is there before the engine starts and goes after the
// engine has ended.
class FramePlacement : public ::testing::Test {
 protected:
  const ScopedRegistry registry;
  ScopedTextEngine engine;
};

TEST_F(FramePlacement, PointTextStandsAroundItsAnchorByItsAlignmentCodes) {
  const auto body = TestPointText("x", 20);
  constexpr int64_t W = kTextSizeLimit;
  // Alignment 0 centres the frame on the anchor, 2 and 4 end it there, and 1, 3, 5 and 6 start it
  // there. Vertically the frame is 120 high: code 1 puts its middle at the anchor, 60 up, code 3
  // its bottom, 120 up, and the others its top.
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
  // One body is placed again for every row, so a placement must not depend on the one before it.
  for (const auto& row : cases) {
    // Six font heights: one paragraph and five more.
    body->PlaceFrame({1000, 2000}, row.alignment, row.vertical, nullptr, 0);
    const TextFrameGeometry& g = Geometry(*body);
    EXPECT_EQ(g.frameRect.left, row.left) << row.alignment << " " << row.vertical;
    EXPECT_EQ(g.frameRect.top, row.top) << row.alignment << " " << row.vertical;
    EXPECT_EQ(g.height, 120) << row.alignment << " " << row.vertical;
    // A centred frame is twice a halved width, so an odd limit would lose one unit in the integer
    // division.
    EXPECT_EQ(g.width, row.alignment == 0 ? W / 2 * 2 : W);
    EXPECT_EQ(body->settings().anchor, (LongPoint{1000, 2000}));
    EXPECT_EQ(body->settings().GetAlignment(), row.alignment);
  }
}

TEST_F(FramePlacement, ThreeParagraphsMakeAFrameOfEightFontHeights) {
  const auto body = TestPointText("one\rtwo\rthree", 20);
  // Three paragraphs and five more make eight heights of 20, which is 160.
  body->PlaceFrame({0, 0}, 5, 2, nullptr, 0);
  EXPECT_EQ(Geometry(*body).height, 160);
}

TEST_F(FramePlacement, AVerticalAlignmentDropsTheShapeOfAFrame) {
  const FontRecord font = TestFont(400);
  const ParagraphFormat paragraph;
  auto body = MakeRef<CTextBody>("round text", &font, nullptr, nullptr, nullptr, &paragraph,
                                 nullptr, MakeRef<CEllipsePrimitive>(LongRect{0, 0, 30000, 20000}));
  // The pointer is taken before the alignment changes and read again afterwards, so the same frame
  // must change in place. Its region gives way to a rectangle with the full width and height of
  // the ellipse's box.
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
  // With the region of the reference cleared, the engine frame is the only place left from which
  // the copy can take its shape.
  const RefPtr<CTextBody> copy = CTextBody::Clone(*loaded->GetBody());
  TextFrame* frame = copy->engineFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->ShapeKind(), MODE_REGION);
  ASSERT_NE(frame->region, nullptr);
  // A region without spans would still report the right kind of shape, so its contents are checked
  // too.
  EXPECT_FALSE(frame->region->spans.empty());
  EXPECT_EQ(copy->GetTextString(), "round text");
}

// Widened before the subtraction, because the difference of two 32-bit edges may not fit in 32
// bits.
int64_t FrameHeight(const CTextBody& body) {
  const LongRect& rect = Geometry(body).frameRect;
  return int64_t{rect.bottom} - rect.top;
}

// True when the engine reports that the text continues past this frame. A failed call counts as no
// overflow, which ends the growing loop.
bool Overflows(CTextBody& body) {
  uint16_t continues = 0;
  return TEGetFrameLines(body.holder()->engine(), Geometry(body).frame, nullptr, nullptr,
                         &continues) == TE_OK &&
         continues;
}

// The growing rule placed step by step: ten font heights a step, doubled after each step from
// the eighth on, until the text fits, the frame would pass 250,000,000 or it stops growing.
int GrowStepByStep(CTextBody& body) {
  // A reference, so the anchor and alignments passed in each turn are those the body holds at that
  // moment.
  const CTextSettings& settings = body.settings();
  int64_t step = 10 * settings.attributes.font->height;
  int steps = 0;
  while (Overflows(body)) {
    const int64_t before = FrameHeight(body);
    const int64_t height = before + step;
    if (height > 250'000'000) break;
    // Counted only once the height is accepted. The step doubles after this turn's height has been
    // worked out, so with a font height of 600 the first eight steps add 6000 each, the ninth
    // 12000 and the tenth 24000.
    if (++steps >= 8) step *= 2;
    body.PlaceFrame(settings.anchor, settings.GetAlignment(), settings.verticalAlignment, nullptr,
                    static_cast<int32_t>(height));
    if (FrameHeight(body) <= before) break;
  }
  return steps;
}

// `paragraphs` paragraphs, the i-th of `words[i % size]` words, in a frame one font height high.
RefPtr<CTextBody> Paragraphs(int paragraphs, const std::vector<int>& words, int16_t alignment,
                             int16_t vertical) {
  // The separator goes between paragraphs, not after the last. The word counts repeat in turn:
  // with eight ones and a 60, every ninth paragraph is long, which makes six long ones in sixty.
  std::string text;
  for (int i = 0; i < paragraphs; ++i) {
    if (i) text += '\r';
    for (int w = 0; w < words[static_cast<size_t>(i) % words.size()]; ++w) text += "word ";
  }
  auto body = TestPointText(text.c_str(), 600);
  body->PlaceFrame({5000, 7000}, alignment, vertical, nullptr, 600);
  return body;
}

// The bytes that store `body`, its paragraphs stamped alike: the stamps start from the clock.
Bytes StoredBytes(const RefPtr<CTextBody>& body) {
  TextParagraph* text = nullptr;
  EXPECT_EQ(TEGetFrameText(body->holder()->engine(), Geometry(*body).frame, &text), TE_OK);
  // Renumbers the live paragraphs 1, 2, 3 and so on, so two bodies built at different moments can
  // be compared byte for byte. The body passed in keeps the new stamps.
  uint32_t stamp = 0;
  for (TextParagraph* p = text; p; p = p->Next()) p->stamp = ++stamp;
  return WriteObjectItems({MakeRef<CTextObject>(body)});
}

struct PlacedLine {
  int32_t x, y, width;
  bool operator==(const PlacedLine&) const = default;
};

// Copies the values out, so the lists of two bodies compare by position and width and not by
// address. A failed call gives an empty list.
std::vector<PlacedLine> LinesOf(CTextBody& body) {
  const LineInfo* lines = nullptr;
  uint16_t count = 0;
  std::vector<PlacedLine> placed;
  if (TEGetFrameLines(body.holder()->engine(), Geometry(body).frame, &lines, &count, nullptr) ==
      TE_OK)
    for (uint16_t i = 0; i < count; ++i) placed.push_back({lines[i].x, lines[i].y, lines[i].width});
  return placed;
}

// Growing skips the steps that cannot hold the text, and must still end on the very step that
// placing the frame one step at a time reaches: the same frame, lines and stored bytes.
TEST_F(FramePlacement, PointTextGrowsToTheStepThatGrowingOneStepAtATimeReaches) {
  const ScopedTextClasses classes;
  // The bounds on the steps keep each row to its purpose: 0 means the text fits at once, and 9 or
  // more means the loop has gone past the point where the step starts to double.
  const struct {
    int paragraphs;
    std::vector<int> words;
    int16_t alignment, vertical;
    int leastSteps, mostSteps;
  } cases[] = {
      {1, {1}, 1, 2, 0, 0},
      {1, {1}, 0, 1, 0, 0},
      {4, {1}, 1, 2, 1, 1},
      {4, {1}, 1, 1, 1, 1},
      {30, {3}, 1, 2, 2, 8},
      {30, {3}, 2, 3, 2, 8},
      {30, {3}, 0, 1, 2, 8},
      {400, {1}, 1, 2, 9, 30},
      {401, {1}, 1, 1, 9, 30},
      {400, {1}, 0, 3, 9, 30},
      // Short paragraphs first, then long ones: the share of the text composed first points at
      // too high a step.
      {60, {1, 1, 1, 1, 1, 1, 1, 1, 60}, 1, 2, 2, 30},
      {61, {1, 1, 1, 1, 1, 1, 1, 1, 60}, 0, 1, 2, 30},
      // Long ones first: it points too low.
      {60, {60, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 2, 2, 30},
      {60, {60, 1, 1, 1, 1, 1, 1, 1, 1}, 1, 3, 2, 30},
      {250, {20}, 1, 2, 2, 30},
  };
  for (const auto& c : cases) {
    // Two bodies built alike, one enlarged by the library in a single call and the other by the
    // loop above.
    const auto grown = Paragraphs(c.paragraphs, c.words, c.alignment, c.vertical);
    const auto stepped = Paragraphs(c.paragraphs, c.words, c.alignment, c.vertical);
    grown->settings().EnlargePointFrame(*grown->holder());
    const int steps = GrowStepByStep(*stepped);
    const std::string what = std::to_string(c.paragraphs) + " paragraphs from " +
                             std::to_string(c.words[0]) + " words, vertical " +
                             std::to_string(c.vertical) + ": " + std::to_string(steps) + " steps";
    EXPECT_GE(steps, c.leastSteps) << what;
    EXPECT_LE(steps, c.mostSteps) << what;
    // The loop can also stop at the height limit or when the frame no longer grows. This shows
    // that it stopped because the text fits.
    EXPECT_FALSE(Overflows(*stepped)) << what;
    EXPECT_EQ(Geometry(*grown).frameRect, Geometry(*stepped).frameRect) << what;
    EXPECT_EQ(LinesOf(*grown), LinesOf(*stepped)) << what;
    EXPECT_EQ(StoredBytes(grown), StoredBytes(stepped)) << what;
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// The first corner is repeated as the fifth point, which closes the outline.
CGraphicElement Square(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const LongPoint points[] = {
      {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  return InitPointElement(GraphicElementKind::Polyline, points, true, 0, 0);
}

TEST_F(FramePlacement, FurtherElementsOfAShapeCombineWithTheFramesRegion) {
  const RefPtr<CTextBody> body = TestPointText("shaped", 400);
  TextFrameRef& ref = *body->settings().frameRef;
  CTextBlock& holder = *body->holder();
  // The second square covers x from 10000 to 30000 and reaches above and below the first, which
  // ends at 20000. Intersecting therefore leaves 10000 to 20000, and subtracting leaves 0 to
  // 10000, over the full height.
  const struct {
    bool (*combine)(CTextBlock&, CGraphicElement&, TextFrameRef&);
    int32_t x0, x1;
  } cases[] = {{IntersectFrameWithElement, 10000, 20000}, {SubtractElementFromFrame, 0, 10000}};
  for (const auto& row : cases) {
    CElementList first;
    ASSERT_TRUE(AppendElement(Square(0, 0, 20000, 20000), first));
    // Sets the frame back to the first square for every row, so the subtraction does not work on
    // what the intersection left.
    ASSERT_TRUE(SetFrameFromElements(holder, first, CMatrix{}, nullptr, false, ref));
    EXPECT_EQ(ref.geometry->frameRect, (LongRect{0, 0, 20000, 20000}));
    CGraphicElement second = Square(10000, -5000, 30000, 25000);
    ASSERT_TRUE(row.combine(holder, second, ref));
    ASSERT_TRUE(ref.region && !ref.region->spans.empty());
    // Spans are stored relative to the region's offset, which has to be added before comparing.
    // Edges may lie up to one row step outside the exact limits.
    for (const Span& span : ref.region->spans) {
      EXPECT_GE(span.x0 + ref.region->offsetX, row.x0 - kFrameRowStep);
      EXPECT_LE(span.x1 + ref.region->offsetX, row.x1 + kFrameRowStep);
    }
    EXPECT_EQ(body->engineFrame()->ShapeKind(), MODE_REGION);
  }
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Gives one entry for each run that has a format, in text order, and an empty list if the engine
// call fails. The two paragraphs of the tests below give two entries.
std::vector<int16_t> RunAlignments(CTextBody& body) {
  std::vector<int16_t> alignments;
  TextParagraph* text = nullptr;
  if (TEGetFrameText(body.holder()->engine(), body.engineFrame(), &text) != TE_OK) return {};
  for (const TextParagraph* p = text; p; p = p->Next())
    for (const TextRun& run : p->runs)
      if (const CTextFormat* format = CTextFormat::FromHandle(run.format))
        alignments.push_back(format->paragraphFormat->alignment);
  return alignments;
}

// A copy shares its runs' formats with the original until it changes them: placing the copy with
// another alignment leaves the original's runs and placement as they were.
TEST_F(FramePlacement, PlacingACopyOfPointTextLeavesTheOriginalsAlignment) {
  const auto original = TestPointText("one\rtwo", 20);
  original->PlaceFrame({1000, 2000}, 1, 2, nullptr, 0);
  const LongRect placed = Geometry(*original).frameRect;
  const RefPtr<CTextBody> copy = CTextBody::Clone(*original);
  // The copy is first placed just as the original was and only then with alignment 2, so the
  // change comes to a copy that has already been placed once.
  copy->PlaceFrame({1000, 2000}, 1, 2, nullptr, 0);
  copy->PlaceFrame({1000, 2000}, 2, 2, nullptr, 0);
  EXPECT_EQ(RunAlignments(*copy), (std::vector<int16_t>{2, 2}));
  EXPECT_EQ(RunAlignments(*original), (std::vector<int16_t>{1, 1}));
  EXPECT_EQ(Geometry(*original).frameRect, placed);
  // Alignment 2 ends the frame at the anchor, so its left edge lies a full width before 1000.
  EXPECT_EQ(Geometry(*copy).frameRect.left, 1000 - kTextSizeLimit);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// A copy that was never composed takes the new alignment in its runs too: its right-aligned lines
// end at the anchor instead of standing at the far left of a frame that ends there.
TEST_F(FramePlacement, AnUncomposedCopyPlacedWithAnotherAlignmentEndsItsLinesAtTheAnchor) {
  const auto original = TestPointText("one\rtwo", 20);
  original->PlaceFrame({1000, 2000}, 1, 2, nullptr, 0);
  const RefPtr<CTextBody> copy = CTextBody::Clone(*original);
  // The first placing of this copy already brings the new alignment, with no placing under the old
  // one before it.
  copy->PlaceFrame({1000, 2000}, 2, 2, nullptr, 0);
  EXPECT_EQ(RunAlignments(*copy), (std::vector<int16_t>{2, 2}));
  EXPECT_EQ(RunAlignments(*original), (std::vector<int16_t>{1, 1}));
  const TextFrame* frame = copy->engineFrame();
  ASSERT_NE(frame, nullptr);
  // Without any lines the loop below would check nothing and pass.
  ASSERT_NE(frame->lines, nullptr);
  // The frame starts at 1000 less its width, so the offset and used width of each line must add up
  // to that full width for the line to end at 1000.
  for (const TextLine* line = frame->lines; line; line = line->Next())
    EXPECT_EQ(int64_t{Geometry(*copy).frameRect.left} + line->x + line->usedWidth, 1000);
}

}  // namespace
}  // namespace crv
