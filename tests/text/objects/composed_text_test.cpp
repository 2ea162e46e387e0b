// Framed text drawn as a host draws it, its line breaks and baselines worked out from the face's
// own advances and metrics, which FreeType reads apart from the font engine; what is drawn is
// read back by its ink and by tesseract.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/context/render_context.h"
#include "support/device/described_attributes.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/platform/free_type_judge.h"
// After FreeType itself.
#include FT_TRUETYPE_TABLES_H
#include "model/primitives/rect_primitive.h"
#include "support/render/text_engine.h"
#include "support/test_files.h"
#include "support/text/objects/framed_texts.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/editing/edit_controller.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {
namespace {

// The em of the text in world units; the canvas shows 100 units a pixel.
constexpr int32_t kEm = 3000;
constexpr double kUnitsPerPixel = 100;
constexpr LongPoint kFrameCorner{2000, 2000};

// What the face says of a size: advances, ascent and descent in world units.
class FaceMeasures {
 public:
  explicit FaceMeasures(int32_t em) : face_(test::FontFile("Liberation Sans")), em_(em) {}
  explicit operator bool() const { return static_cast<bool>(face_); }

  double Advance(char c) const {
    FT_Fixed advance = 0;
    (void)FT_Get_Advance(face_.get(), FT_Get_Char_Index(face_.get(), static_cast<uint8_t>(c)),
                         FT_LOAD_NO_SCALE, &advance);
    return Scaled(advance);
  }
  double Width(const std::string& word) const {
    double width = 0;
    for (char c : word) width += Advance(c);
    return width;
  }
  // The composer's line height: the font's ascent plus descent, the face's Windows metrics.
  double LineHeight() const { return Ascent() + Scaled(Os2()->usWinDescent); }
  double Ascent() const { return Scaled(Os2()->usWinAscent); }
  double CapHeight() const { return Scaled(Os2()->sCapHeight); }
  // The blank before a glyph's ink and after it, within its advance.
  double LeftBearing(char c) const { return Scaled(Metrics(c).horiBearingX); }
  double RightBearing(char c) const {
    const FT_Glyph_Metrics m = Metrics(c);
    return Scaled(m.horiAdvance - m.horiBearingX - m.width);
  }

 private:
  const TT_OS2* Os2() const {
    return static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_.get(), FT_SFNT_OS2));
  }
  double Scaled(double units) const { return units * em_ / face_->units_per_EM; }
  FT_Glyph_Metrics Metrics(char c) const {
    (void)FT_Load_Char(face_.get(), static_cast<uint8_t>(c), FT_LOAD_NO_SCALE);
    return face_->glyph->metrics;
  }

  test::JudgeFace face_;
  int32_t em_;
};

// Ragged lines as the Parts break them: as many words as fit, each line keeping the space after
// its last word (spaces at a line's end take no room).
std::vector<std::string> BreakWords(const FaceMeasures& face, const std::vector<std::string>& words,
                                    double width, double& slack) {
  std::vector<std::string> lines;
  std::string line;
  double used = 0;
  slack = width;
  for (const std::string& word : words) {
    const double w = face.Width(word);
    const double with = line.empty() ? w : used + face.Advance(' ') + w;
    if (!line.empty() && with > width) {
      // How close the break came to going the other way.
      slack = std::min({slack, width - used, with - width});
      lines.push_back(line);
      line.clear();
      used = 0;
    }
    used = line.empty() ? w : used + face.Advance(' ') + w;
    line += line.empty() ? word : " " + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The rows of ink, as bands of consecutive rows: their tops and bottoms in pixels.
struct Band {
  int top;
  int bottom;
};
std::vector<Band> InkBands(const Canvas& canvas) {
  std::vector<Band> bands;
  bool previous = false;
  for (int y = 0; y < canvas.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < canvas.width() && !ink; ++x) ink = canvas.At(x, y) != 0xFFFFFF;
    if (ink && !previous) bands.push_back({y, y});
    if (ink) bands.back().bottom = y;
    previous = ink;
  }
  return bands;
}

std::vector<std::string> ReadLines(const std::string& picture) {
  const CommandResult read =
      RunCommand("OMP_THREAD_LIMIT=1 tesseract '" + picture + "' - --psm 6 2>/dev/null");
  std::vector<std::string> lines;
  std::string line;
  for (char c : read.output + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty() && line != "\f") lines.push_back(line);
    line.clear();
  }
  return lines;
}

class ComposedText : public ::testing::Test {
 protected:
  ComposedText() : context(canvas.dc()) {
    context.SetViewMatrix({1 / kUnitsPerPixel, 0, 0, 1 / kUnitsPerPixel, 0, 0});
    EXPECT_TRUE(context.SetFill(false, &black));
  }

  RefPtr<CTextBody> Framed(const std::string& text, double width,
                           int16_t alignment = kDefaultAlignment) {
    const LongRect frame{kFrameCorner.x, kFrameCorner.y,
                         kFrameCorner.x + static_cast<int32_t>(width), 60000};
    const FontRecord font = TestFont(kEm);
    ParagraphFormat paragraph;
    paragraph.alignment = alignment;
    return MakeRef<CTextBody>(text.c_str(), &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                              MakeRef<CRectPrimitive>(frame, 0));
  }

  const ScopedRegistry registry;
  ScopedTextEngine engine{true};
  Canvas canvas{500, 600};
  CRenderContext context;
  const DescribedFill black = SolidFill(kBlackColor);
  const FaceMeasures face{kEm};
};

TEST_F(ComposedText, WordsBreakWhereTheFacesAdvancesSayAndLinesStandALineHeightApart) {
  ASSERT_TRUE(face);
  const std::vector<std::string> words = {"THE",  "WIDE",  "BROWN", "FOX",  "HAD",  "TEN",
                                          "RED",  "HENS",  "AT",    "HOME", "BY",   "THE",
                                          "MILL", "NORTH", "OF",    "THE",  "RIVER"};
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  for (const double width : {31750.0, 24250.0, 19250.0, 17000.0}) {
    double slack = 0;
    const std::vector<std::string> expected = BreakWords(face, words, width, slack);
    // Widths far enough from a break that the font engine's rounding cannot move it.
    ASSERT_GT(slack, 700) << width;
    canvas.Fill(0xFFFFFF);
    const auto body = Framed(text, width);
    ASSERT_TRUE(body->Draw(context, 0, 1));
    const std::string picture = PicturePath("composed-" + std::to_string(int(width)) + ".png");
    canvas.Save("composed-" + std::to_string(int(width)));
    EXPECT_EQ(ReadLines(picture), expected) << width;
    // Capitals without descenders: each band's bottom is its line's baseline. The first lies one
    // font size below the frame's top, the others a line height apart.
    const std::vector<Band> bands = InkBands(canvas);
    ASSERT_EQ(bands.size(), expected.size()) << width;
    const double first = (kFrameCorner.y + kEm) / kUnitsPerPixel;
    for (size_t i = 0; i < bands.size(); ++i) {
      EXPECT_NEAR(bands[i].bottom + 1, first + i * face.LineHeight() / kUnitsPerPixel, 1.5)
          << width << " line " << i;
      // Round letters overshoot the capitals' height a little.
      EXPECT_NEAR(bands[i].bottom + 1 - bands[i].top, face.CapHeight() / kUnitsPerPixel, 2)
          << width << " line " << i;
    }
  }
}

// The ink of each line starts and ends where its alignment puts the line's advances: against the
// frame's left or right edge, or centred between them, less the blank within the end glyphs.
TEST_F(ComposedText, AlignedLinesStandWhereTheirAdvancesPutThem) {
  ASSERT_TRUE(face);
  const std::vector<std::string> words = {"THE", "WIDE", "BROWN", "FOX", "HAD", "TEN", "RED"};
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  const double width = 17000;
  double slack = 0;
  const std::vector<std::string> lines = BreakWords(face, words, width, slack);
  ASSERT_GT(slack, 700);
  const struct {
    int16_t alignment;
    double room;  // the share of the line's free room before it
  } cases[] = {{1, 0}, {0, 0.5}, {2, 1}};
  for (const auto& [alignment, room] : cases) {
    canvas.Fill(0xFFFFFF);
    const auto body = Framed(text, width, alignment);
    ASSERT_TRUE(body->Draw(context, 0, 1));
    canvas.Save("composed-aligned-" + std::to_string(alignment));
    const std::vector<Band> bands = InkBands(canvas);
    ASSERT_EQ(bands.size(), lines.size()) << alignment;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const double start = kFrameCorner.x + room * (width - face.Width(line));
      int left = canvas.width(), right = -1;
      for (int y = bands[i].top; y <= bands[i].bottom; ++y)
        for (int x = 0; x < canvas.width(); ++x)
          if (canvas.At(x, y) != 0xFFFFFF) left = std::min(left, x), right = std::max(right, x);
      EXPECT_NEAR(left, (start + face.LeftBearing(line.front())) / kUnitsPerPixel, 1.5)
          << alignment << " " << line;
      EXPECT_NEAR(right + 1,
                  (start + face.Width(line) - face.RightBearing(line.back())) / kUnitsPerPixel, 1.5)
          << alignment << " " << line;
    }
  }
}

// A word in a font twice as large that wraps to the start of the second line moves that line down
// by its own line height, and stands twice as tall.
TEST_F(ComposedText, ALargerWordWrappedToALinesStartMovesTheLineDown) {
  ASSERT_TRUE(face);
  // Room for the larger word, not for it after the first.
  const double width = 2 * face.Width("WORLD") + face.Advance(' ');
  ASSERT_GT(face.Width("HELLO") + face.Advance(' '), width - 2 * face.Width("WORLD") + 700);
  const auto body = Framed("HELLO WORLD", width);
  {
    CTextEditController editor(GetDesktopWindow(), &context, body.get(), 0, nullptr, nullptr);
    ASSERT_TRUE(editor.SelectRange({0, 6, 0, 11}));
    const FontRecord larger = TestFont(2 * kEm);
    const uint8_t heightOnly[2] = {0x01, 0};
    ASSERT_TRUE(editor.ApplyFontChanges(larger, heightOnly));
  }
  canvas.Fill(0xFFFFFF);
  ASSERT_TRUE(body->Draw(context, 0, 1));
  canvas.Save("composed-larger-word");
  EXPECT_EQ(ReadLines(PicturePath("composed-larger-word.png")),
            (std::vector<std::string>{"HELLO", "WORLD"}));
  const std::vector<Band> bands = InkBands(canvas);
  ASSERT_EQ(bands.size(), 2u);
  const double first = (kFrameCorner.y + kEm) / kUnitsPerPixel;
  EXPECT_NEAR(bands[0].bottom + 1, first, 1.5);
  // The larger face's line height is twice the other's.
  EXPECT_NEAR(bands[1].bottom + 1, first + 2 * face.LineHeight() / kUnitsPerPixel, 2);
  EXPECT_NEAR(bands[1].bottom + 1 - bands[1].top, 2 * face.CapHeight() / kUnitsPerPixel, 3);
}

// A frame with room for a letter but not for the letter and a hyphen still shows its text: the
// word is broken after every letter, each piece with its hyphen.
TEST_F(ComposedText, AFrameNarrowerThanALetterAndItsHyphenShowsALetterToALine) {
  ASSERT_TRUE(face);
  const double width = face.Advance('H') + face.Advance('-') / 2;
  const auto body = Framed("HI", width);
  canvas.Fill(0xFFFFFF);
  ASSERT_TRUE(body->Draw(context, 0, 1));
  canvas.Save("composed-narrow-frame");
  const std::vector<Band> bands = InkBands(canvas);
  ASSERT_EQ(bands.size(), 2u);
  const double first = (kFrameCorner.y + kEm) / kUnitsPerPixel;
  for (size_t i = 0; i < 2; ++i)
    EXPECT_NEAR(bands[i].bottom + 1, first + i * face.LineHeight() / kUnitsPerPixel, 1.5) << i;
  // The first line's hyphen stands after its H, beyond the frame's right edge.
  int right = 0;
  for (int y = bands[0].top; y <= bands[0].bottom; ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.At(x, y) != 0xFFFFFF) right = std::max(right, x);
  EXPECT_GT(right, (kFrameCorner.x + face.Advance('H')) / kUnitsPerPixel);
}

}  // namespace
}  // namespace crv
