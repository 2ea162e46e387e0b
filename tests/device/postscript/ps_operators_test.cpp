/*
 * These tests check the PostScript emitters at three depths: the exact text they write, how
 * Ghostscript runs that text, and which pixels or characters come out. Text checks capture the
 * output of one emitter and compare it whole, so changed spacing or decimals fail them. Run checks
 * wrap a body in a full document whose prolog defines the procedures and whose setup opens their
 * dictionary before any drawing. Render checks use a shorter frame with a y-down page and sample
 * the resulting PNG. The procedures must be written first and their dictionary opened before the
 * first short operator, whichever frame is used.
 */
#include "device/postscript/ps_operators.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "device/postscript/procedure_set.h"
#include "device/postscript/ps_stream.h"
#include "support/device/ps_capture.h"
#include "support/png_file.h"

namespace crv {
namespace {

using Emission = std::function<void(CPostScriptStream&)>;

// Captures just what `emit` writes, with no header or dictionary around it, so the result can be
// compared character for character.
std::string Written(const Emission& emit) {
  PsCapture capture;
  emit(capture.stream());
  return capture.Text();
}

// A document around `body`, as the device begins and ends one, run by Ghostscript.
GhostscriptResult RunDocument(const Emission& body) {
  PsCapture capture;
  CPostScriptStream& s = capture.stream();
  s.WriteHeader(false);
  s.WriteBeginProlog();
  WriteProcedureSet(s);
  s.WriteEndProlog();
  s.WriteBeginSetup();
  // The procedure set closes its own dictionary with a final `end`, so it has to be opened again
  // here. Without this, short names such as `el` or `rt` in the body would be undefined.
  EmitBeginDictionary(s);
  EmitSaveCtm(s);
  s.WriteEndSetup();
  body(s);
  s.WriteTrailer();
  EmitEnd(s);
  return RunGhostscript(capture.Text());
}

// Judges a run by three signs, because an exit status of 0 alone is not enough. The output must
// not contain "Error" and must contain STACK=0, so a run that stops before reporting its stack
// fails too. The checks are non-fatal, and callers go on to their own.
void ExpectClean(const GhostscriptResult& result) {
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("Error"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("STACK=0"), std::string::npos) << result.output;
}

// Each row pairs one emitter call with its exact output, trailing blank included. The numbers show
// the conversions: arc angles are in tenths of a degree (900 gives 90.000), grey and RGB are
// divided by 255 (51 gives 0.200), CMYK is in percent (7 gives 0.070). A custom colour's tint of
// 40 gives 0.400, while 150 and -1 both give 1.000.
TEST(PsOperators, EmittersWriteTheirOperandsInOrder) {
  const struct {
    Emission emit;
    std::string text;
  } cases[] = {
      {[](auto& s) { EmitEllipse(s, true, 10, -20, 30, 40); }, "1 10 -20 30 40 el "},
      {[](auto& s) { EmitArc(s, false, 900, -450, true, 5, -5, 1, 2); },
       "0 0 0 1 90.000 -45.000 1 5 -5 1 2 ea "},
      {[](auto& s) { EmitRectangle(s, 4, 3, 2, 1, false); }, "4 3 2 1 0 rt "},
      {[](auto& s) { EmitRoundRect(s, true, 7, 6, 5, 4, 3, 2); }, "1 7 6 5 4 3 2 rr "},
      {[](auto& s) {
         // The four linear terms carry six decimals, the two offsets only three.
         EmitConcat(s, CMatrix{1, 0.5, -0.25, 2, 10.5, -3});
       },
       "[1.000000 0.500000 -0.250000 2.000000 10.500 -3.000 ] cc "},
      {[](auto& s) {
         EmitCurveTo(s, {1, 2}, {3, 4}, {5, 6});
       },
       "1 2 3 4 5 6 v "},
      {[](auto& s) {
         // Eight rows become sixteen hex digits with leading zeros kept, so 1 is written 01. The
         // winding rule goes out as 2 and even-odd as 1.
         EmitPatternFill(s, PsFillRule::Winding, {0x0F, 0xA5, 0, 0xFF, 1, 2, 3, 0x80});
       },
       "2 <0FA500FF01020380> bf "},
      {[](auto& s) { EmitHatchFill(s, PsFillRule::EvenOdd, 5); }, "1 5 hf "},
      {[](auto& s) { EmitGray(s, 128); }, "0.502 g "},
      {[](auto& s) { EmitRgb(s, 255, 0, 51); }, "1.000 0.000 0.200 c "},
      {[](auto& s) { EmitCmyk(s, 100, 50, 0, 7); }, "1.000 0.500 0.000 0.070 k "},
      {[](auto& s) {
         EmitDash(s, std::vector<int32_t>{10, 5, 10});
       },
       "[ 10 5 10 ] 0 sd "},
      {[](auto& s) { EmitCustomColor(s, 10, 20, 30, 40, "Gold (x)", 150); },
       "0.100 0.200 0.300 0.400 (Gold \\(x\\)) 1.000 x "},
      {[](auto& s) { EmitCustomColor(s, 0, 0, 0, 100, "Ink", -1); },
       "0.000 0.000 0.000 1.000 (Ink) 1.000 x "},
      {[](auto& s) { EmitCustomColor(s, 0, 0, 0, 100, "Ink", 40); },
       "0.000 0.000 0.000 1.000 (Ink) 0.400 x "},
      {[](auto& s) {
         // Blanks are dropped from the face because a PostScript name ends at a blank. Reencoding
         // adds a second name with the suffix WE and the `we` call; the Symbol row, without it,
         // writes the plain name alone.
         EmitFont(s, {.face = "Times New Roman",
                      .reencode = true,
                      .italic = 120,
                      .ascent = 9,
                      .xSize = 12,
                      .ySize = 11});
       },
       "/TimesNewRoman/TimesNewRomanWE we 120 9 12 11 fnt "},
      {[](auto& s) { EmitFont(s, {.face = "Symbol", .ascent = 1, .xSize = 2, .ySize = 3}); },
       "/Symbol 0 1 2 3 fnt "},
      {[](auto& s) { EmitShowText(s, {.text = "a) b", .low = 32, .high = 255}, 4, 5); },
       "(a\\) b) 4 5 to "},
      {[](auto& s) { EmitTextPath(s, {.text = "\x01z", .low = 32, .high = 126}, 0, 0); },
       "( z) 0 0 tp "},
      {[](auto& s) { EmitUnderline(s, 100, 1, 2, true, 1); }, "100 1 2 1 1 ul "},
      {[](auto& s) { EmitOverprint(s, true); }, "1 op "},
      {[](auto& s) {
         // The 3 is the row length in bytes: 17 one-bit pixels round up to (17 + 7) / 8 = 3. The 0
         // before it marks hex data.
         EmitImageMask(s, {17, 2, 34, 4, 5, 6}, false);
       },
       "17 2 0 3 34 4 5 6 im "},
  };
  for (const auto& [emit, text] : cases) EXPECT_EQ(Written(emit), text);
}

// The announced count covers more than the samples: 10 x 4 grey bytes make 40 and the comment says
// 45, while 3 x 40 colour bytes make 120 and it says 126. The extra grows by one because the
// operator name, `i` or `ic`, follows the comment and is counted too.
TEST(PsOperators, BinaryImagesAnnounceTheirBytes) {
  const PsImagePlacement grey{10, 4, 20, 8, 1, 2};
  EXPECT_EQ(Written([&](auto& s) { EmitImage(s, grey, 8, true); }),
            "10 4 8 1 10 20 8 1 2 \r\n%%BeginData: 45 Binary Bytes\r\ni");
  EXPECT_EQ(Written([&](auto& s) { EmitColorImage(s, grey, 3, true); }),
            "10 4 8 1 3 30 20 8 1 2 \r\n%%BeginData: 126 Binary Bytes\r\nic");
  // Hex data gets no BeginData comment, and the binary flag is 0.
  EXPECT_EQ(Written([&](auto& s) {
              EmitImage(s, {17, 1, 17, 1, 0, 0}, 1, false);
            }),
            "17 1 1 0 3 17 1 0 0 i");
}

TEST(PsOperators, ProcedureSetIsFiveBlocksInOneDictionary) {
  const auto& blocks = ProcedureSetBlocks();
  EXPECT_TRUE(blocks.front().starts_with("/TolvanDict 150 dict def TolvanDict begin "));
  EXPECT_TRUE(blocks.back().ends_with(" end "));
  // The closing blank keeps the last token of a block apart from the first of the next. A percent
  // sign would turn the rest of its line into a comment and swallow the code after it.
  for (const std::string& block : blocks) {
    EXPECT_TRUE(block.ends_with(' '));
    EXPECT_EQ(block.find_first_of("%\r\n"), std::string::npos);
  }
  const std::string prolog = Written(WriteProcedureSet);
  EXPECT_TRUE(prolog.starts_with("%%BeginResource: procset TolvanDict 1 1\r\n"));
  EXPECT_TRUE(prolog.ends_with("\r\n%%EndResource\r\n"));
}

// A relative line goes out as the format engine writes "%ld %ld r ", at the 32-bit extremes too.
TEST(PsOperators, ARelativeLineIsWrittenAsTheFormatWritesIt) {
  // INT32_MIN has no positive counterpart in 32 bits, so digit code that simply negates its
  // operand would go wrong there.
  for (const int32_t dx : {0, 7, -1, 123456, INT32_MIN, INT32_MAX}) {
    for (const int32_t dy : {0, -40, 2, INT32_MIN, INT32_MAX}) {
      const std::string fast = Written([&](CPostScriptStream& s) { EmitRLineTo(s, dx, dy); });
      const std::string general =
          Written([&](CPostScriptStream& s) { s.Emit("%ld %ld r ", dx, dy); });
      EXPECT_EQ(fast, general) << dx << " " << dy;
    }
  }
}

TEST(PsOperators, EveryProcedureRunsCleanly) {
  ExpectClean(RunDocument([](CPostScriptStream& s) {
    // The origin moves up 792 points, the height of a Letter page, and the negative scale turns y
    // downwards. One unit is 72 / 2000 = 0.036 point.
    EmitTranslate(s, 0, 792);
    EmitScale(s, 0.036, -0.036);
    EmitSaveCtm(s);
    EmitMoveTo(s, 1000, 1000);
    EmitLineTo(s, 5000, 1000);
    EmitRLineTo(s, 0, 3000);
    EmitCurveTo(s, {4000, 5000}, {2000, 5000}, {1000, 4000});
    EmitClosePath(s);
    // Filling consumes the current path. The save and restore around it bring the outline back, so
    // the stroke below can use the same path.
    EmitGSave(s);
    EmitRgb(s, 200, 30, 30);
    EmitFill(s);
    EmitGRestore(s);
    EmitLineWidth(s, 40);
    EmitLineJoin(s, 1);
    EmitLineCap(s, 2);
    EmitDash(s, std::vector<int32_t>{200, 100});
    EmitGray(s, 0);
    EmitStroke(s);
    // An empty dash array means solid lines again.
    EmitDash(s, {});
    EmitEllipse(s, true, 1500, -1000, 8000, 3000);
    EmitArc(s, true, 0, 900, false, 1000, -1000, 12000, 3000);
    EmitClosePath(s);
    EmitCmyk(s, 0, 100, 100, 0);
    EmitEoFill(s);
    EmitRectangle(s, 2000, 3000, 1000, 7000, true);
    EmitRoundRect(s, true, 600, 400, 3000, 2000, 5000, 7000);
    EmitHatchFill(s, PsFillRule::Winding, 4);
    // A new path is begun after each hatch or pattern fill, so the next shape starts empty whether
    // or not the fill left its outline behind.
    EmitNewPath(s);
    EmitRectangle(s, 2000, 3000, 9000, 7000, true);
    EmitHatchFill(s, PsFillRule::EvenOdd, 5);
    EmitNewPath(s);
    EmitEllipse(s, true, 1500, 1000, 3000, 11000);
    EmitPatternFill(s, PsFillRule::Winding, {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0});
    EmitNewPath(s);
    EmitRectangle(s, 2000, 3000, 9000, 10000, true);
    EmitClip(s, PsFillRule::Winding);
    // Clipping leaves the path in place, so it must be dropped before the next shape. The
    // EmitGRestore below ends the clip.
    EmitNewPath(s);
    EmitCustomColor(s, 0, 0, 100, 0, "Sun (1)", 50);
    EmitOverprint(s, true);
    EmitRectangle(s, 4000, 4000, 8000, 9000, true);
    EmitFill(s);
    EmitGRestore(s);
    EmitConcat(s, CMatrix{1, 0, 0, 1, 100, 100});
    EmitRestoreCtm(s);
  }));
}

// Samples stand in the document right behind their operator. If a procedure read too few or too
// many bytes, the interpreter would take leftover samples for code or lose the code that follows,
// which shows as an error or a wrong stack.
TEST(PsOperators, ImagesReadExactlyTheirData) {
  ExpectClean(RunDocument([](CPostScriptStream& s) {
    std::vector<uint8_t> grey(10 * 4);
    // Values wrap past 255: the last, 39 * 9 = 351, is stored as 95.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 9);
    EmitImage(s, {10, 4, 1000, 400, 100, 100}, 8, true);
    s.WriteBinary(grey);
    // Only the binary images need this, as the partner of their BeginData comment.
    s.WriteEndData();
    EmitImage(s, {10, 4, 1000, 400, 100, 600}, 8, false);
    s.WriteHex(grey);
    std::vector<uint8_t> rgb(3 * 10 * 4, 0x7F);
    EmitColorImage(s, {10, 4, 1000, 400, 1200, 100}, 3, true);
    s.WriteBinary(rgb);
    s.WriteEndData();
    std::vector<uint8_t> cmyk(4 * 10 * 4, 0x40);
    EmitColorImage(s, {10, 4, 1000, 400, 1200, 600}, 4, false);
    s.WriteHex(cmyk);
    // Ten one-bit pixels fill two bytes a row, so three rows take six bytes. Only the top two bits
    // of each second byte belong to the picture.
    const uint8_t mask[] = {0xAA, 0xC0, 0x55, 0x40, 0xFF, 0x00};
    EmitImageMask(s, {10, 3, 1000, 300, 2400, 100}, false);
    s.WriteHex(mask);
    EmitImage(s, {10, 3, 1000, 300, 2400, 600}, 1, false);
    s.WriteHex(mask);
  }));
}

TEST(PsOperators, GreyConvertersWeighTheComponents) {
  // Where colorimage is missing, each pixel read from the document becomes one grey byte.
  const GhostscriptResult result = RunDocument([](CPostScriptStream& s) {
    // The converters read the hex digits that follow them in the document, and `0 get` takes the
    // resulting grey byte. Red gives 76 of 255, blue 28 and white 255. In CMYK, three components
    // of 0x64 = 100 leave 255 - 100 = 155, and full black leaves 0.
    s.WriteString("rgbh FF0000 0 get = rgbh 0000FF 0 get = rgbh FFFFFF 0 get = ");
    s.WriteString("cmykh 000000FF 0 get = cmykh 64646400 0 get = cmykh FFFFFF00 0 get = ");
  });
  ExpectClean(result);
  EXPECT_NE(result.output.find("76\n28\n255\n0\n155\n0\n"), std::string::npos) << result.output;
}

TEST(PsOperators, EncodingFollowsWindowsCodePage) {
  const GhostscriptResult result = RunDocument([](CPostScriptStream& s) {
    // The codes sit where encodings tend to differ: 39 and 96 are the straight quote and grave,
    // not the curly quotes of the standard encoding. 128 falls back to bullet, and 160 is a plain
    // space.
    s.WriteString(
        "WE length = WE 0 get = WE 14 get = WE 39 get = WE 65 get = WE 96 get = WE 128 get = "
        "WE 130 get = WE 156 get = WE 159 get = WE 160 get = WE 161 get = WE 233 get = "
        "WE 255 get = ");
  });
  ExpectClean(result);
  EXPECT_NE(result.output.find("256\ngrave\nbullet\nquotesingle\nA\ngrave\nbullet\n"
                               "quotesinglbase\noe\nYdieresis\nspace\nexclamdown\neacute\n"
                               "ydieresis\n"),
            std::string::npos)
      << result.output;
}

TEST(PsOperators, TextIsSetInReencodedFonts) {
  const GhostscriptResult result = RunDocument([](CPostScriptStream& s) {
    EmitFont(s, {.face = "Times-Roman",
                 .reencode = true,
                 .italic = 120,
                 .ascent = 90,
                 .xSize = 100,
                 .ySize = 100});
    EmitShowText(s, {.text = "a) b (c \\ \xE9"}, 100, 100);
    EmitUnderline(s, 300, 100, 100, true, 1);
    EmitUnderline(s, 300, 100, 100, false, 0);
    EmitFill(s);
    EmitFont(s, {.face = "Courier", .ascent = 80, .xSize = 100, .ySize = 100});
    EmitTextPath(s, {.text = "xy"}, 100, 300);
    EmitStroke(s);
    // Courier is current here and was not reencoded. The eacute looked for comes from the next
    // line, which also shows that the reencoded font can be found by its new name.
    s.WriteString("currentfont /Encoding get 233 get = ");
    s.WriteString("/Times-RomanWE findfont /Encoding get 233 get = ");
  });
  ExpectClean(result);
  EXPECT_NE(result.output.find("eacute"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Draws with the procedure set on a Letter page in units of 1/2000 inch, y down, and renders it at
// 144 pixels per inch into `png`.
std::optional<Picture> RenderOnPage(const std::string& png,
                                    const std::function<void(CPostScriptStream&)>& draw) {
  PsCapture capture;
  CPostScriptStream& s = capture.stream();
  WriteProcedureSet(s);
  EmitBeginDictionary(s);
  EmitTranslate(s, 0, 792);
  EmitScale(s, 0.036, -0.036);
  EmitSaveCtm(s);
  draw(s);
  EmitEnd(s);
  // A failed run is only recorded, so callers must test the returned optional before reading
  // pixels.
  const GhostscriptResult result = RenderGhostscript(capture.Text(), png, 144);
  EXPECT_EQ(result.status, 0) << result.output;
  return ReadPng(png);
}

// Lines 1/12 inch apart over a 2-inch square 1 inch from the top left, at 144 pixels per inch:
// 12 pixels apart over the pixels 144 to 432.
std::optional<Picture> RenderedFills(const std::string& folder) {
  return RenderOnPage(folder + "/fills.png", [](CPostScriptStream& s) {
    // At 0.072 pixel a unit, 2000, 8000 and 14000 fall on pixels 144, 576 and 1008, and each
    // square is 288 pixels wide.
    const struct {
      int32_t x, y, style;
    } hatches[] = {{2000, 2000, 0}, {8000, 2000, 1}, {2000, 8000, 2}, {8000, 8000, 3}};
    for (const auto& [x, y, style] : hatches) {
      EmitRectangle(s, 4000, 4000, x, y, true);
      EmitHatchFill(s, PsFillRule::Winding, style);
      EmitNewPath(s);
    }
    EmitRectangle(s, 4000, 4000, 2000, 14000, true);
    EmitPatternFill(s, PsFillRule::Winding, {0x0F, 0x0F, 0x0F, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF});
    EmitNewPath(s);
  });
}

// Looks at the low byte alone, which is enough because these pages are drawn in the default black
// on white.
bool Dark(const Picture& p, int x, int y) { return (p.At(x, y) & 0xFF) < 128; }

TEST(PsOperators, HatchesAndPatternsPaintTwelveCellsAnInch) {
  const TemporaryFolder folder;
  const auto picture = RenderedFills(folder.path());
  ASSERT_TRUE(picture);
  const Picture& p = *picture;
  // Horizontal hatch: rows dark at a 12-pixel period down a column inside the square.
  std::vector<int> rows;
  // A row counts only where dark follows light, so a line several pixels thick is counted once.
  // The 276 rows scanned hold 23 periods of 12 pixels.
  for (int y = 150; y < 426; ++y)
    if (Dark(p, 300, y) && !Dark(p, 300, y - 1)) rows.push_back(y);
  // Without this, too few rows would let the spacing loop below pass with nothing to compare.
  ASSERT_GE(rows.size(), 22u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i] - rows[i - 1], 12);
  // Style 2 falls to the right on paper, style 3 rises.
  int falling = 0, rising = 0, dark = 0;
  // This covers part of the style 2 square, which begins at row 576; the blank rows above it add
  // nothing. Each dark pixel is compared with those five pixels away down-right and up-right, and
  // along a falling line the first is dark too. The margins of 80 and 20 percent allow for line
  // ends.
  for (int y = 480; y < 700; ++y)
    for (int x = 150; x < 400; ++x) {
      if (!Dark(p, x, y)) continue;
      ++dark;
      falling += Dark(p, x + 5, y + 5);
      rising += Dark(p, x + 5, y - 5);
    }
  ASSERT_GT(dark, 0);
  EXPECT_GT(falling, dark * 8 / 10);
  EXPECT_LT(rising, dark * 2 / 10);
  // The pattern paints where its bits are 0: the left half of the top half of each 12-pixel cell.
  EXPECT_TRUE(Dark(p, 144 + 12 * 5 + 2, 1008 + 12 * 5 + 2));
  // Eight bits across 12 pixels make 1.5 pixels a bit, so the four 0 bits cover offsets 0 to 6.
  // Offset 2 is inside them and 8 is beyond.
  EXPECT_FALSE(Dark(p, 144 + 12 * 5 + 8, 1008 + 12 * 5 + 2));
  EXPECT_FALSE(Dark(p, 144 + 12 * 5 + 2, 1008 + 12 * 5 + 8));
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

// Shapes in units of 1/2000 inch, y down, rendered at 144 pixels per inch: a unit is 0.072 pixel.
std::optional<Picture> RenderedShapes(const std::string& folder) {
  return RenderOnPage(folder + "/shapes.png", [](CPostScriptStream& s) {
    EmitEllipse(s, true, 1500, 1000, 8000, 3000);
    EmitFill(s);
    EmitArc(s, true, 0, 900, false, 1000, -1000, 12000, 3000);
    EmitClosePath(s);
    EmitFill(s);
    EmitRoundRect(s, true, 1000, 1000, 4000, 2000, 2000, 6000);
    EmitClosePath(s);
    EmitFill(s);
    EmitRectangle(s, 2000, 3000, 8000, 6000, true);
    EmitClosePath(s);
    // The clip box spans x 8000 to 10000 and y 6000 to 9000. The ellipse drawn next is centred on
    // its top left corner, so only the lower right quarter can show.
    EmitClip(s, PsFillRule::Winding);
    EmitNewPath(s);
    EmitEllipse(s, true, 2000, 2000, 8000, 6000);
    EmitFill(s);
    EmitGRestore(s);
  });
}

TEST(PsOperators, ShapesFillTheirGeometry) {
  const TemporaryFolder folder;
  const auto picture = RenderedShapes(folder.path());
  ASSERT_TRUE(picture);
  auto dark = [&](double x, double y) {
    // Truncating to a pixel does no harm, since the points keep clear of the edges: y 3900 and
    // 4100 lie 100 units, about 7 pixels, either side of the ellipse's bottom at 4000.
    return Dark(*picture, static_cast<int>(x * 0.072), static_cast<int>(y * 0.072));
  };
  const struct {
    double x, y;
    bool inside;
  } points[] = {
      {9400, 3000, true},   {9400, 3500, false},  // ellipse 1500 by 1000
      {8000, 3900, true},   {8000, 4100, false},
      {12500, 2500, true},  {12500, 3500, false},  // the pie's quarter lies up and right
      {11500, 2500, false}, {2100, 6100, false},
      {2400, 6400, true},  // rounded corners of 1000 by 1000
      {5900, 7900, false},  {4000, 7000, true},
      {8300, 6300, true},   {7700, 6300, false},  // the clip keeps the quarter inside its box
      {8300, 5700, false},
  };
  for (const auto& [x, y, inside] : points) EXPECT_EQ(dark(x, y), inside) << x << "," << y;
}

}  // namespace
}  // namespace crv

namespace crv {
namespace {

TEST(PsOperators, TextWrappedNearTheLineEndReadsBackUnchanged) {
  PsCapture capture;
  CPostScriptStream& s = capture.stream();
  WriteProcedureSet(s);
  EmitBeginDictionary(s);
  EmitTranslate(s, 0, 792);
  EmitScale(s, 1, -1);
  EmitSaveCtm(s);
  EmitFont(s, {.face = "Times-Roman", .reencode = true, .ascent = 18, .xSize = 24, .ySize = 24});
  // The blanks push the column far enough that the string no longer fits on the line. It must then
  // move whole to a new line, because a line break inside a PostScript string would become part of
  // the text.
  s.WriteString(std::string(60, ' '));
  ASSERT_GT(s.column(), 60);
  EmitShowText(s, {.text = "a) b (c \\ \xE9", .low = 32, .high = 255}, 72, 72);
  EmitEnd(s);
  const std::string text = capture.Text();
  // Parentheses and the backslash are escaped, and 0xE9 goes out as octal 351.
  EXPECT_NE(text.find("\r\n(a\\) b \\(c \\\\ \\351) "), std::string::npos) << text;
  const TemporaryFolder folder;
  // The page is shown by hand because the text device writes a page's characters only once that
  // page is finished.
  WriteWholeFile(folder / "text.ps", text + "\r\nshowpage\r\n");
  const CommandResult result =
      RunCommand("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- " + folder / "text.ps");
  // Code 0xE9 is set as eacute through the reencoded font and comes back as its two UTF-8 bytes.
  EXPECT_NE(result.output.find("a) b (c \\ \xC3\xA9"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace crv
