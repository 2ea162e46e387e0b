// The two forms of a body and the settings that decide them.
#include <gtest/gtest.h>

#include <cstring>

#include "crvrendr/system.h"
#include "geometry/elements/element.h"
#include "model/objects/group.h"
#include "model/primitives/poly_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "support/model/scoped_registry.h"
#include "text/objects/frame_reference.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {
namespace {

// With neither paragraph format nor shape the body starts in the plain form. The anchor is set
// before any call to BuildEngineText, which places the frame by it.
RefPtr<CTextBody> Plain(const char* text, LongPoint anchor) {
  FontRecord font;
  font.height = 600;
  std::strcpy(font.face.data(), "Liberation Sans");
  auto body = MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  body->settings().anchor = anchor;
  return body;
}

TEST(TextForms, PlainTextBecomesEngineTextAtItsAnchor) {
  const ScopedRegistry registry;
  const auto body = Plain("Anchored", {3000, 4000});
  body->BuildEngineText();
  ASSERT_FALSE(body->isPlain());
  ASSERT_NE(body->holder(), nullptr);
  // The engine holds the text now: it exports whole.
  EXPECT_EQ(body->settings().ExportText(*body->holder()), 8);
  // The same text must come back from the body although it has changed its form.
  EXPECT_EQ(body->GetTextString(), "Anchored");
  ASSERT_TRUE(body->settings().frameRef && body->settings().frameRef->geometry);
  const LongRect& frame = body->settings().frameRef->geometry->frameRect;
  // Left alignment and the top code: the anchor is the frame's top left corner.
  EXPECT_EQ(frame.left, 3000);
  EXPECT_EQ(frame.top, 4000);
  ASSERT_TRUE(body->settings().formats);
  // The whole text has one set of attributes, so one format is enough.
  EXPECT_EQ(body->settings().formats->size(), 1u);
}

// A double-byte character keeps its two bytes in order whichever way it reaches the engine.
TEST(TextForms, DoubleByteCharactersKeepTheirBytesInBothWaysIntoTheEngine) {
  const ScopedRegistry registry;
  // The code page is global state. It is set before any text is converted and put back at the end,
  // so that later tests do not run with it.
  ASSERT_TRUE(SetACP(CP_JAPANESE));
  // A trail byte below 0x80: the engine takes codes with their top bit set for variants.
  const char* text =
      "a\x81\x40"
      "b";
  // The literal is split before b because b is a hex digit and would otherwise be read as part of
  // \x40.
  const auto built = Plain(text, {1000, 1000});
  // The character set has to be in place before the engine text is built from these attributes.
  built->settings().attributes.font->charSet = 128;
  built->BuildEngineText();
  EXPECT_EQ(built->GetTextString(), text);
  // Copying the font of the built body gives the second way, append and flush, the same face and
  // character set, so only the path into the engine differs.
  FontRecord font = *built->settings().attributes.font;
  const ParagraphFormat paragraph;
  auto appended =
      MakeRef<CTextBody>("", &font, nullptr, nullptr, nullptr, &paragraph, nullptr, nullptr);
  appended->AppendText(text, nullptr, nullptr);
  appended->FlushAppendedText();
  EXPECT_EQ(appended->GetTextString(), text);
  (void)SetACP(CP_WESTERN);
}

TEST(TextForms, OnlyAOneLineTextInDefaultFormatsTurnsPlainAgain) {
  const ScopedRegistry registry;
  const struct {
    const char* text;
    bool plain;
  } cases[] = {{"one line", true}, {"a\ttab", false}, {"two\rlines", false}};
  // A tab or a paragraph end is enough to keep the engine form; only the single line without
  // either goes back.
  for (const auto& [text, plain] : cases) {
    const auto body = Plain(text, {1000, 1000});
    body->BuildEngineText();
    // Text placed in a frame stays engine text; a built one is not point text read from a file.
    body->holder()->textKind = 0;
    // The return value and the form must agree: true means the body is plain now, false that it
    // was left as it was.
    EXPECT_EQ(body->RevertToPlainForm(), plain) << text;
    EXPECT_EQ(body->isPlain(), plain) << text;
    if (plain) {
      // Going back gives up the holder, so the text has to be in the settings again.
      EXPECT_EQ(body->holder(), nullptr);
      EXPECT_EQ(body->settings().text, text);
    }
  }
}

TEST(TextForms, PointTextAfterAFrameBreakStopsGrowing) {
  const ScopedRegistry registry;
  // The text after item 11 never fits however high the frame grows.
  const auto body = Plain("first\x0bsecond third fourth", {0, 0});
  body->BuildEngineText();
  ASSERT_FALSE(body->isPlain());
  // The call must return even though growing never makes the rest fit; the height it stops at is
  // checked below.
  body->settings().EnlargePointFrame(*body->holder());
  const LongRect& frame = body->settings().frameRef->geometry->frameRect;
  // The subtraction is done in 64 bits so that it cannot overflow for extreme frame edges.
  EXPECT_LE(int64_t{frame.bottom} - frame.top, 250'000'000);
}

RefPtr<CTextBody> Framed(const char* text) {
  FontRecord font;
  font.height = 600;
  const ParagraphFormat paragraph;
  return MakeRef<CTextBody>(text, &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                            MakeRef<CRectPrimitive>(LongRect{0, 0, 20000, 8000}, 0));
}

TEST(TextForms, ARunProcedureChangesOnlyWhatItSays) {
  const ScopedRegistry registry;
  const auto body = Framed("every run");
  const AttributeRecord fill{.code = 194, .data = {7, 7}};
  size_t runs = 0;
  const AttributeRecord effect{.code = 196, .data = {3}};
  // The procedure gets values it may change freely, and its answer names those to take over. Here
  // fill, effect and font height change, but only kRunFill is returned.
  body->settings().ApplyRunAttributes(*body->holder(), [&](RunAttributes& run) {
    ++runs;
    run.fill = fill;
    // Changed, but not named in the answer: the run keeps its own.
    run.effect = effect;
    run.font->height = 99;
    return uint16_t{kRunFill};
  });
  EXPECT_GT(runs, 0u);
  size_t filled = 0;
  body->settings().ForEachFormat([&](CTextFormat& format) {
    // Adds 1 for each format with the new fill. Not every format needs it, but none may show the
    // effect or the height of 99.
    filled += format.fill == fill;
    EXPECT_FALSE(format.effect == effect);
    EXPECT_NE(format.font->height, 99);
  });
  EXPECT_GT(filled, 0u);
  // Leaving every run alone makes no format.
  const size_t formats = body->settings().formats->size();
  body->settings().ApplyRunAttributes(*body->holder(),
                                      [](RunAttributes&) { return uint16_t{kRunUnchanged}; });
  // With kRunUnchanged for every run the number of formats stays the same, so a pass that only
  // looks at runs does not pile up formats.
  EXPECT_EQ(body->settings().formats->size(), formats);
}

TEST(TextForms, ParagraphGraphicsComeAndGoForTheWholeText) {
  const ScopedRegistry registry;
  const auto body = Framed("first\rsecond");
  const CGroupObject graphic;
  // The settings take a copy of the graphic, as the pointer comparison below shows, so the
  // caller's local object stays its own.
  body->settings().SetParagraphGraphics(*body->holder(), &graphic);
  EXPECT_TRUE(body->settings().AnyFormatHasGraphic());
  ASSERT_TRUE(body->settings().paragraphFormat->graphic);
  EXPECT_NE(body->settings().paragraphFormat->graphic.get(), &graphic);
  EXPECT_EQ(body->settings().paragraphFormat->graphicKind, kGraphicBeforeParagraph);
  // Removal has to clear both places: the formats in use and the default paragraph format of the
  // settings.
  body->settings().RemoveParagraphGraphics(*body->holder());
  EXPECT_FALSE(body->settings().AnyFormatHasGraphic());
  EXPECT_FALSE(body->settings().paragraphFormat->graphic);
}

TEST(TextForms, SettingTheTextReplacesItInEitherForm) {
  const ScopedRegistry registry;
  const auto plain = Plain("old", {0, 0});
  // A plain body has no holder, so null is passed and only the settings change. The framed body
  // passes its holder, and then the engine text and the settings' copy must both change.
  plain->settings().SetText(nullptr, "new");
  EXPECT_EQ(plain->settings().text, "new");
  const auto framed = Framed("old text");
  framed->settings().SetText(framed->holder(), "replaced");
  EXPECT_EQ(framed->settings().ExportText(*framed->holder()), 8);
  EXPECT_EQ(framed->settings().text, "replaced");
}

TEST(TextForms, TheMovingCopyTakesTheTextAlong) {
  const ScopedRegistry registry;
  const auto source = Framed("moving text");
  CTextBody copy;
  // A default body is plain and has no holder, so one is made before text can be moved into it.
  CTextBlock& holder = copy.EnsureHolder(false);
  copy.settings().CopyMovingText(copy, holder, source->settings(), *source->holder(), true, nullptr,
                                 true);
  EXPECT_EQ(copy.settings().ExportText(holder), 11);
  EXPECT_EQ(copy.settings().text, "moving text");
  // The text is moved, not duplicated: all 11 characters are in the copy and the source has
  // nothing left to export.
  EXPECT_LE(source->settings().ExportText(*source->holder()), 0);
}

TEST(PathDirection, ShoelaceAreaAndRotation) {
  // The closing point repeats the first, hence the count of 4 for five points. The cross products
  // add up to 0 + 100 + 100 + 0 = 200, twice the area, and walking the square backwards turns the
  // sign.
  const std::vector<LongPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(PolygonAreaNonNegative(square, 4));
  const std::vector<LongPoint> reversed(square.rbegin(), square.rend());
  EXPECT_FALSE(PolygonAreaNonNegative(reversed, 4));

  // Nine points, eight distinct: turned to start (and end) at p3.
  std::vector<LongPoint> ring;
  for (int i = 0; i < 8; ++i) ring.push_back({i, i * 10});
  ring.push_back(ring.front());
  CGraphicElement element;
  element.points = PointArray(ring);
  element.closed = true;
  // The closing duplicate must not end up in the middle: p0 to p7, p0 becomes p3, p4, p5, p6, p7,
  // p0, p1, p2, p3, still nine points with equal ends.
  RotateClosedPoints(3, element);
  const auto points = element.points.points();
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points[0], ring[3]);
  EXPECT_EQ(points[4], ring[7]);
  EXPECT_EQ(points[5], ring[8]);
  EXPECT_EQ(points[6], ring[1]);
  EXPECT_EQ(points[8], ring[3]);
  // Starting at index 0 is where the ring already starts, so nothing moves.
  RotateClosedPoints(0, element);
  EXPECT_EQ(element.points.points()[0], ring[3]);
}

TEST(PathDirection, Version0100PlacementCodes) {
  const struct {
    int16_t code;
    int16_t shift;
  } decoded[] = {{130, 30}, {-20, 20}, {100, 0}};
  // Codes from 100 up stand for the part above 100 (130 gives 30, 100 gives 0), and a negative
  // code for its size (-20 gives 20). The code is in slot 0 and the decoded shift goes to slot 1.
  for (const auto& [code, shift] : decoded) {
    CTextSettings settings;
    settings.pathShift[0] = code;
    settings.pathFlags = 0;
    settings.DecodeVersion256Placement(false);
    EXPECT_EQ(settings.pathShift[1], shift) << code;
  }
  const struct {
    uint16_t storedMode;
    int16_t written;
  } encoded[] = {{0, 130}, {1, -30}};
  // The reverse direction: a shift of 30 is written as 130 with a stored mode of 0 and as -30 with
  // 1. The mode written is the one in slot 1, here 3.
  for (const auto& [storedMode, written] : encoded) {
    CTextSettings settings;
    settings.pathVerticalMode[0] = storedMode;
    settings.pathVerticalMode[1] = 3;
    settings.pathShift[1] = 30;
    uint16_t mode = 0;
    // Starts at a value that neither case expects, so a shift left unwritten would show.
    int16_t shift = 7;
    uint16_t flags = 0;
    settings.EncodeVersion256Placement(mode, shift, flags);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(shift, written) << storedMode;
  }
}

TEST(PathDirection, APolygonsWindingDecidesItsOrientation) {
  const std::vector<LongPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const std::vector<LongPoint> reversed(square.rbegin(), square.rend());
  const struct {
    const std::vector<LongPoint>& points;
    uint16_t type;
    uint16_t version;
  } cases[] = {{square, PRIM_POLY, 1}, {reversed, PRIM_POLY, 2}, {square, PRIM_RECT, 2}};
  // The same square gives version 1 as a polygon and 2 as a rectangle: winding is looked at for
  // polygons only. The polygon walked backwards gives 2.
  for (const auto& [points, type, version] : cases) {
    CTextSettings settings;
    CGraphicElement element;
    element.points = PointArray(points);
    element.closed = true;
    // Besides its answer, the call records the orientation it found in versionCode.
    const bool reverse = settings.PathDirection(element, type);
    EXPECT_EQ(settings.versionCode, version);
    // With no flip flag the first orientation reverses, the second does not.
    EXPECT_EQ(reverse, version == 1);
  }
}

}  // namespace
}  // namespace crv
