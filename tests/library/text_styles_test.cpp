// Text lines of a KQV drawing, written from the record layout alone, with and without their
// underline and strike-out: every output draws the bar the style asks for and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/kqv/legacy_record.h"
#include "support/import/kqv_builder.h"
#include "support/library/library_fixture.h"
#include "support/library/surface_drawing.h"

namespace crv {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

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

// The box of a picture's ink and the rows that it crosses without a break, as only a bar does:
// the letters of HEMNH leave gaps between them.
struct Ink {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  std::vector<int> barRows;
};

Ink InkOf(const Picture& picture) {
  Ink ink;
  const auto inked = [&](int x, int y) { return (picture.At(x, y) & 0xC0C0C0) != 0xC0C0C0; };
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (inked(x, y)) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  for (int y = ink.top; y <= ink.bottom; ++y) {
    int run = 0, longest = 0;
    for (int x = ink.left; x <= ink.right; ++x) {
      run = inked(x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest * 20 >= (ink.right - ink.left + 1) * 19) ink.barRows.push_back(y);
  }
  return ink;
}

TEST_F(LibraryTest, KqvTextLinesShowTheirUnderlineAndStrikeOutOnEveryOutput) {
  const struct {
    const char* name;
    std::function<std::optional<Picture>(const std::string&)> draw;
  } outputs[] = {
      {"surface",
       [](const std::string& path) -> std::optional<Picture> {
         auto pixels = DrawOnSurface(path, kWidth, kHeight);
         if (!pixels) return std::nullopt;
         return Picture{kWidth, kHeight, std::move(*pixels)};
       }},
      {"metafile",
       [](const std::string& path) { return DrawThroughMetafile(path, kWidth, kHeight); }},
      {"eps", [](const std::string& path) { return DrawInEps(path, kWidth, kHeight); }},
  };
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
                         picture->pixels, kWidth, kHeight);
        return picture ? InkOf(*picture) : Ink{};
      };
      const Ink plain = drawn(0);
      ASSERT_GT(plain.right - plain.left, 100) << kind.name << " on " << output.name;
      EXPECT_TRUE(plain.barRows.empty()) << kind.name << " on " << output.name;
      // The underline lies below the letters, under the whole of them.
      const Ink underlined = drawn(kUnderlineFlag);
      EXPECT_FALSE(underlined.barRows.empty()) << kind.name << " on " << output.name;
      for (const int y : underlined.barRows)
        EXPECT_GT(y, plain.bottom) << kind.name << " on " << output.name;
      EXPECT_LE(underlined.left, plain.left + 2) << kind.name << " on " << output.name;
      EXPECT_GE(underlined.right, plain.right - 2) << kind.name << " on " << output.name;
      // The strike-out crosses the letters in their middle half and adds nothing below them.
      const Ink struck = drawn(kStrikeOutFlag);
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
