/*
 * Builds bodies, appends to them, links them into chains and takes them apart again, checking
 * after each step what the bodies report. Most tests get their bodies from FramedBody, which
 * supplies a paragraph format and a rectangle, so that text lives in an engine holder instead of
 * the plain settings. Bodies of one chain answer from shared state: one chain object, one holder
 * and the attributes of the first body. Text passed to AppendText waits in a buffer until
 * FlushAppendedText moves it on. Every test opens a ScopedRegistry before making its bodies, so
 * the registry is destroyed after them.
 */
#include "text/objects/text_body.h"

#include <gtest/gtest.h>

#include "model/primitives/rect_primitive.h"
#include "support/model/scoped_registry.h"
#include "support/text/objects/test_texts.h"
#include "support/text/objects/text_streams.h"
#include "text/objects/frame_chain.h"
#include "text/objects/frame_reference.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_formats.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

FontRecord Font(int32_t height) {
  FontRecord font;
  font.height = height;
  return font;
}

// The paragraph format and the rectangle together make a body that can be linked; the point text
// in the linking test below has neither and is refused.
RefPtr<CTextBody> FramedBody(const char* text, const LongRect& frame) {
  const FontRecord font = Font(500);
  const ParagraphFormat paragraph;
  return MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                            MakeRef<CRectPrimitive>(frame, 0));
}

// A font by itself does not change the form: both the empty body and the one with text and font
// stay plain and have no holder. The text and the default alignments are then read straight from
// the settings.
TEST(TextBody, WithoutFormatsOrShapeItIsPlain) {
  const ScopedRegistry registry;
  const CTextBody empty;
  EXPECT_TRUE(empty.isPlain());
  EXPECT_EQ(empty.holder(), nullptr);
  const FontRecord font = Font(400);
  const CTextBody plain("text", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(plain.isPlain());
  EXPECT_EQ(plain.holder(), nullptr);
  EXPECT_EQ(plain.settings().text, "text");
  EXPECT_EQ(plain.settings().GetAlignment(), kDefaultTextAlignment);
  EXPECT_EQ(plain.settings().GetVerticalAlignment(), kDefaultVerticalAlignment);
}

TEST(TextBody, AParagraphFormatAloneGivesAPointFrameOfThreeFontHeights) {
  const ScopedRegistry registry;
  const FontRecord font = Font(500);
  const ParagraphFormat paragraph;
  const CTextBody body("abc", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr,
                       nullptr, true);
  // Asserted, not expected, because the lines below dereference the holder's frame geometry.
  ASSERT_FALSE(body.isPlain());
  ASSERT_NE(body.holder(), nullptr);
  ASSERT_TRUE(body.settings().frameRef && body.settings().frameRef->geometry);
  const TextFrameGeometry& geometry = *body.settings().frameRef->geometry;
  EXPECT_EQ(geometry.frameRect.left, 0);
  EXPECT_EQ(geometry.frameRect.top, 0);
  EXPECT_EQ(geometry.width, kTextSizeLimit);
  // Three times the font height: 3 x 500 = 1500. With no shape given, the frame also starts at the
  // origin and takes the width limit.
  EXPECT_EQ(geometry.height, 1500);
}

TEST(TextBody, TheAppendBufferGrowsInStepsAndKeepsLongText) {
  const ScopedRegistry registry;
  const auto body = FramedBody("", {0, 0, 100000, 100000});
  const std::string first(300, 'a');
  body->AppendText(first, nullptr, nullptr);
  // The first append gets exactly the 300 bytes it needs. The next one needs 310 and finds no
  // room, so the capacity moves on to 512.
  EXPECT_EQ(body->appendCapacity(), 300u);
  body->AppendText("0123456789", nullptr, nullptr);
  EXPECT_EQ(body->appendCapacity(), 512u);
  EXPECT_EQ(body->appendLength(), 310u);
  // Each append is a run of its own, even though both were given the same null formats.
  EXPECT_EQ(body->appendRunCount(), 2u);
  // Beyond the 0x7FFF bytes a 16-bit buffer held, nothing is dropped.
  body->AppendText(std::string(0x8000, 'b'), nullptr, nullptr);
  // 310 + 32768 = 33078 bytes wait in the buffer, and the flush must hand over all of them.
  EXPECT_EQ(body->appendLength(), 310u + 0x8000u);
  body->FlushAppendedText();
  EXPECT_EQ(body->appendLength(), 0u);
  EXPECT_EQ(body->GetTextString().size(), 310u + 0x8000u);

  // The plain form has no append buffer.
  CTextBody plain;
  // Appending to a plain body is not an error; the text is dropped and the length stays 0.
  plain.AppendText("ignored", nullptr, nullptr);
  EXPECT_EQ(plain.appendLength(), 0u);
}

TEST(TextBody, LineEndsOfAppendedTextBecomeParagraphEnds) {
  const ScopedRegistry registry;
  const auto body = FramedBody("", {0, 0, 100000, 100000});
  body->AppendText("a\rb\n\nc", nullptr, nullptr);
  body->FlushAppendedText();
  // A lone \r becomes byte 0x12. Of the two \n the first stays and the second becomes 0x12. The
  // expected string is joined from pieces because b and c are hex digits: written directly after
  // \x12 they would be read as part of the escape.
  EXPECT_EQ(body->GetTextString(), std::string("a\x12") + "b\n\x12" + "c");
}

TEST(TextBody, AttributesOfAChainAreTheFirstBodys) {
  const ScopedRegistry registry;
  const auto first = FramedBody("flowing text", {0, 0, 5000, 2000});
  const auto second = FramedBody("", {0, 3000, 5000, 5000});
  ASSERT_TRUE(first->LinkTo(*second));
  const AttributeRecord fill{.code = 194, .data = {9}};
  // The fill is set through the second body but belongs to the chain, so the first body must
  // report it.
  second->SetFill(&fill);
  ASSERT_NE(first->GetFill(), nullptr);
  EXPECT_EQ(*first->GetFill(), fill);
  // Compares pointers, not contents: both bodies hand out the same record.
  EXPECT_EQ(second->GetFill(), first->GetFill());
  EXPECT_EQ(first->holder(), second->holder());
}

// A refused link returns false and changes nothing, so the framed body does not even end up in a
// chain of one.
TEST(TextBody, LinkingRefusesItselfPointTextAndText) {
  const ScopedRegistry registry;
  const auto framed = FramedBody("a", {0, 0, 5000, 2000});
  const FontRecord font = Font(500);
  const auto point =
      MakeRef<CTextBody>("p", &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(framed->LinkTo(*framed));
  EXPECT_FALSE(framed->LinkTo(*point));
  EXPECT_EQ(framed->GetChain(), nullptr);
}

TEST(TextBody, LinkingAHeadOfThreeAppendsItsChainInOrder) {
  const ScopedRegistry registry;
  std::vector<RefPtr<CTextBody>> bodies;
  // Frames are 2000 high and 3000 apart (0 to 2000, 3000 to 5000 and so on), so none overlap.
  for (int i = 0; i < 4; ++i)
    bodies.push_back(FramedBody("", {0, i * 3000, 5000, i * 3000 + 2000}));
  ASSERT_TRUE(bodies[1]->LinkTo(*bodies[2]));
  // A further link through the head adds the new body at the end: the chain is now 1, 2, 3.
  ASSERT_TRUE(bodies[1]->LinkTo(*bodies[3]));
  ASSERT_EQ(bodies[1]->GetChainLength(), 3u);
  // Body 0 is in no chain yet, while its target heads a chain of three. The whole chain must
  // follow it, giving 0, 1, 2, 3, and every member must then point to the same chain object.
  ASSERT_TRUE(bodies[0]->LinkTo(*bodies[1]));
  ASSERT_EQ(bodies[0]->GetChainLength(), 4u);
  const TextChain* chain = bodies[0]->GetChain();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(chain->bodies()[i], bodies[i].get()) << i;
    EXPECT_EQ(bodies[i]->GetChain(), chain) << i;
  }
}

TEST(TextBody, UnlinkingOneOfTwoLeavesBothAlone) {
  const ScopedRegistry registry;
  const auto first = FramedBody("some text", {0, 0, 5000, 2000});
  const auto second = FramedBody("", {0, 3000, 5000, 5000});
  ASSERT_TRUE(first->LinkTo(*second));
  // A chain of two cannot lose one member and remain a chain, so both bodies report none. They
  // stop sharing a holder as well, and the one that left gets a holder with an engine of its own.
  EXPECT_TRUE(second->UnlinkFromChain());
  EXPECT_EQ(first->GetChain(), nullptr);
  EXPECT_EQ(second->GetChain(), nullptr);
  EXPECT_NE(first->holder(), second->holder());
  EXPECT_TRUE(second->holder()->hasEngine());
}

TEST(TextBody, TheFrameAtAPointIsTheLastThatHoldsIt) {
  const ScopedRegistry registry;
  // The two frames overlap between x = 4000 and x = 5000, which lets the tests below tell which
  // one wins.
  const auto first = FramedBody("", {0, 0, 5000, 5000});
  const auto second = FramedBody("", {4000, 0, 9000, 5000});
  ASSERT_TRUE(first->LinkTo(*second));
  const TextFrameGeometry* own = first->settings().frameRef->geometry.get();
  const TextFrameGeometry* next = second->settings().frameRef->geometry.get();
  EXPECT_EQ(first->FrameAtPoint({100, 100}), own);
  EXPECT_EQ(first->FrameAtPoint({5000, 5000}), next);  // the border counts; the later wins
  // The point lies in neither frame, so the body that was asked falls back to its own frame.
  EXPECT_EQ(first->FrameAtPoint({20000, 100}), own);
  // At x = 4500 both frames hold the point. Unlike FrameAtPoint, this search gives the earliest
  // body.
  EXPECT_EQ(first->FirstBodyAtPoint({4500, 100}), first.get());
}

TEST(TextBody, BodiesOfAChainDieInAnyOrder) {
  const ScopedRegistry registry;
  // The first body of the chain dies first, second or last, since its death is the one that leaves
  // the shared text to the others.
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
  for (const auto& order : orders) {
    std::vector<RefPtr<CTextBody>> bodies;
    for (int i = 0; i < 3; ++i)
      bodies.push_back(FramedBody(i == 0 ? "one two three four five" : "",
                                  {0, i * 3000, 5000, i * 3000 + 2000}));
    ASSERT_TRUE(bodies[0]->LinkTo(*bodies[1]));
    ASSERT_TRUE(bodies[0]->LinkTo(*bodies[2]));
    size_t alive = 3;
    for (const int i : order) {
      bodies[static_cast<size_t>(i)].reset();
      --alive;
      for (const auto& left : bodies) {
        // Reset entries stay in the vector as null, so the indices in the order keep their
        // meaning.
        if (!left) continue;
        // Holds down to the last survivor: a body left alone reports a length of 1. Reading the
        // text afterwards makes the survivor use its holder once its neighbours are gone.
        EXPECT_EQ(left->GetChainLength(), alive);
        (void)left->GetTextString();
      }
    }
  }
}

}  // namespace
}  // namespace crv
namespace crv {
namespace {

// At a font height of 500 the eight paragraphs need more than one frame of 1200, so the middle
// frame has text of its own to take along or leave behind.
TEST(TextBody, AFrameLeavesItsChainWithItsTextOrWithout) {
  const ScopedRegistry registry;
  for (const bool keepText : {true, false}) {
    std::vector<RefPtr<CTextBody>> bodies;
    for (int i = 0; i < 3; ++i)
      bodies.push_back(FramedBody(i == 0 ? "one\rtwo\rthree\rfour\rfive\rsix\rseven\reight" : "",
                                  {0, i * 3000, 5000, i * 3000 + 1200}));
    ASSERT_TRUE(bodies[0]->LinkTo(*bodies[1]));
    ASSERT_TRUE(bodies[0]->LinkTo(*bodies[2]));
    ASSERT_TRUE(bodies[1]->RemoveFromChain(keepText));
    EXPECT_EQ(bodies[1]->GetChain(), nullptr);
    EXPECT_EQ(bodies[0]->GetChainLength(), 2u);
    EXPECT_NE(bodies[1]->holder(), bodies[0]->holder());
    // The removed body exports some text exactly when keepText was true.
    EXPECT_EQ(bodies[1]->settings().ExportText(*bodies[1]->holder()) > 0, keepText);
    // The removed body must have no tie left to the chain: its end leaves the other two linked.
    bodies[1].reset();
    EXPECT_EQ(bodies[0]->GetChainLength(), 2u);
  }
}

}  // namespace
}  // namespace crv
namespace crv {
namespace {

TEST(TextBody, TheChainsTextBoundsLieInItsFirstFrame) {
  const ScopedRegistry registry;
  const auto first = FramedBody("a\rb\rc", {1000, 2000, 6000, 9000});
  const auto second = FramedBody("", {1000, 10000, 6000, 14000});
  ASSERT_TRUE(first->LinkTo(*second));
  const LongRect bounds = second->ChainTextBounds();
  // Checked first because an inverted rectangle, with a large left and a small bottom, could pass
  // the limits below by accident.
  ASSERT_FALSE(bounds.right < bounds.left);
  EXPECT_GE(bounds.left, 1000);
  EXPECT_GE(bounds.top, 2000);
  EXPECT_LE(bounds.bottom, 9000);
  // A plain body has no laid out text to measure and answers with the empty rectangle.
  EXPECT_EQ(CTextBody().ChainTextBounds(), kEmptyLongRect);
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Formats no run uses go when editing ends, but not one that a frame keeps as its default: a
// frame linked after the first editing session starts with that session's default format.
TEST(TextBody, ReleasingUnusedFormatsKeepsTheDefaultsOfFrames) {
  const ScopedRegistry registry;
  const auto first = FramedBody("one", {0, 0, 5000, 2000});
  const auto second = FramedBody("", {0, 3000, 5000, 5000});
  // The reference is used again after LinkTo, so the test relies on the first body keeping its
  // holder when another is linked to it.
  CTextBlock& holder = *first->holder();
  // Stands for the end of the first editing session, before the second frame exists.
  first->settings().ReleaseUnusedFormats(holder);
  ASSERT_TRUE(first->LinkTo(*second));
  const TextFrame* frame = second->engineFrame();
  ASSERT_NE(frame, nullptr);
  const FormatHandle kept = frame->defaultFormat;
  ASSERT_NE(kept, 0u);
  // Every run takes a new format; the old one is in use by no run.
  const AttributeRecord red{.code = 194, .data = {2, 0, 1, 0, 0, 0, 0, 0, 0xC8, 0, 0}};
  // The returned kRunFill names the fill as the one value to take over, which gives each run a new
  // format and leaves the old one without a run.
  first->settings().ApplyRunAttributes(holder, [&](RunAttributes& values) -> uint16_t {
    values.fill = red;
    return kRunFill;
  });
  first->settings().ReleaseUnusedFormats(holder);
  // An unchanged handle is not enough, since it could refer to a released format. The next check
  // therefore looks it up in the set of formats.
  ASSERT_EQ(second->engineFrame()->defaultFormat, kept);
  EXPECT_TRUE(first->settings().formats->Contains(CTextFormat::FromHandle(kept)));
  // Writing the chain stores that default format.
  const ScopedTextClasses classes;
  EXPECT_FALSE(
      WriteObjectItems({MakeRef<CTextObject>(first), MakeRef<CTextObject>(second)}).empty());
}

}  // namespace
}  // namespace crv
