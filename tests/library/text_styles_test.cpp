// Text lines of a KQV drawing, written from the record layout alone, with and without their
// underline and strike-out: every output draws the bar the style asks for and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "import/kqv/legacy_record.h"
#include "support/import/kqv_builder.h"
#include "support/library/library_fixture.h"
#include "support/library/page_outputs.h"
#include "support/render/ink_rows.h"

namespace crv {
namespace {

// Style flags of a text line record: bit 2 strike-out, bit 3 underline.
constexpr uint8_t kStrikeOutFlag = 0x04;
constexpr uint8_t kUnderlineFlag = 0x08;

// A 50-byte logical font: height, width, escapement, orientation, weight, five style and
// precision bytes, pitch and family, then the 32-byte face name.
std::vector<uint8_t> FontRecordOf(uint8_t number, const char* face) {
  std::vector<uint8_t> body(51, 0);
  body[0] = number;
  body[1 + 8] = 400 & 0xFF;
  body[1 + 9] = 400 >> 8;
  std::memcpy(&body[1 + 18], face, std::strlen(face));
  return body;
}

// A page 10 by 7.5 inches in file units of 1/480 inch holding one line of text: a type 5
// object record with its style in the flag byte, black, font 0, the text length at 37 and the
// height at 39, followed by the text's sub-record.
std::vector<uint8_t> TextLineDrawing(uint8_t style) {
  const std::string text = "HEMNH";
  KqvBuilder builder;
  builder.Record(21, FontRecordOf(0, "Liberation Sans"))
      .Words(27, {4800, 3600, 0, 0, 0, 0})
      .Record(7, ObjectBody(LR_TEXT)
                     .Byte(1, style)
                     .Bounds(960, 1200, 3840, 2400)
                     .Word(2, 960)
                     .Word(4, 1200)
                     .Byte(37, uint8_t(text.size()))
                     .Word(39, 1200)
                     .bytes())
      .Record(8, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return builder.bytes();
}

// The same letters as the engine's text: a type 25 text block of one entry whose font item
// carries the style, its text in two runs so that the block is not plain.
std::vector<uint8_t> TextBlockDrawing(uint8_t style) {
  std::vector<uint8_t> items = {1, 6, 0, 0, style, 0, 0, 200, 0};
  for (const char* run : {"HEM", "NH"}) {
    const std::vector<uint8_t> text = KqvTextItem(run);
    items.insert(items.end(), text.begin(), text.end());
  }
  KqvBuilder builder;
  builder.Record(21, FontRecordOf(0, "Liberation Sans"))
      .Words(27, {4800, 3600, 0, 0, 0, 0})
      .TextBlock(0x10, {items});
  return builder.bytes();
}

// Near-white is paper: anti-aliased edges do not count as ink.
InkRows InkOf(const Picture& picture) {
  return FindInkRows(picture.width, picture.height,
                     [&](int x, int y) { return (picture.At(x, y) & 0xC0C0C0) != 0xC0C0C0; });
}

TEST_F(LibraryTest, KqvTextLinesShowTheirUnderlineAndStrikeOutOnEveryOutput) {
  const struct {
    const char* name;
    std::optional<Picture> (*draw)(const std::string&);
  } outputs[] = {{"surface", &OnSurface},
                 {"metafile", [](const std::string& path) { return ThroughMetafile(path); }},
                 {"eps", &InEps}};
  const struct {
    const char* name;
    std::vector<uint8_t> (*make)(uint8_t style);
  } kinds[] = {{"text line", &TextLineDrawing}, {"text block", &TextBlockDrawing}};
  for (const auto& kind : kinds)
    for (const auto& output : outputs) {
      const auto drawn = [&](uint8_t style) {
        const std::optional<Picture> picture =
            output.draw(File(kind.make(style), "text-" + std::to_string(style) + ".kqv"));
        EXPECT_TRUE(picture) << kind.name << " on " << output.name << " " << int(style);
        if (picture)
          (void)WritePng(PicturePath(std::string("styles-") + kind.name + "-" + output.name + "-" +
                                     std::to_string(style) + ".png"),
                         picture->pixels, kPageWidth, kPageHeight);
        return picture ? InkOf(*picture) : InkRows{};
      };
      const InkRows plain = drawn(0);
      ASSERT_GT(plain.right - plain.left, 100) << kind.name << " on " << output.name;
      EXPECT_TRUE(plain.barRows.empty()) << kind.name << " on " << output.name;
      // The underline lies below the letters, under the whole of them.
      const InkRows underlined = drawn(kUnderlineFlag);
      EXPECT_FALSE(underlined.barRows.empty()) << kind.name << " on " << output.name;
      for (const int y : underlined.barRows)
        EXPECT_GT(y, plain.bottom) << kind.name << " on " << output.name;
      EXPECT_LE(underlined.left, plain.left + 2) << kind.name << " on " << output.name;
      EXPECT_GE(underlined.right, plain.right - 2) << kind.name << " on " << output.name;
      // The strike-out crosses the letters in their middle half and adds nothing below them.
      const InkRows struck = drawn(kStrikeOutFlag);
      EXPECT_FALSE(struck.barRows.empty()) << kind.name << " on " << output.name;
      EXPECT_NEAR(struck.bottom, plain.bottom, 1) << kind.name << " on " << output.name;
      const int quarter = (plain.bottom - plain.top) / 4;
      for (const int y : struck.barRows) {
        EXPECT_GT(y, plain.top + quarter) << kind.name << " on " << output.name;
        EXPECT_LT(y, plain.bottom - quarter) << kind.name << " on " << output.name;
      }
    }
}

}  // namespace
}  // namespace crv
