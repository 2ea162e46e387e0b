/*
 * Lays the same long sentence out inside a rectangle and inside an ellipse, then judges the first
 * by the lines the engine composed and the second by the pixels that drawing leaves on a canvas.
 * Framed builds the body around a shape, and Lines reads the line table back through the body's
 * holder and engine frame. Both tests declare the registry and the engine scope before the body,
 * so that these are destroyed after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/primitives/ellipse_primitive.h"
#include "model/primitives/rect_primitive.h"
#include "support/device/described_attributes.h"
#include "support/model/scoped_registry.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"
#include "support/text/objects/test_texts.h"
#include "text/objects/frame_reference.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_formats.h"

namespace crv {
namespace {

constexpr const char* kSentence =
    "The quick brown fox jumps over the lazy dog while seven yellow lanterns hang above the "
    "quiet harbour at night";

// The font and paragraph records end with this call, so the body may use their addresses only
// while it is being constructed.
RefPtr<CTextBody> Framed(RefPtr<CPathPrimitive> shape, int32_t height) {
  const FontRecord font = TestFont(height, "Liberation Mono");
  const ParagraphFormat paragraph;
  return MakeRef<CTextBody>(kSentence, &font, nullptr, nullptr, nullptr, &paragraph, nullptr,
                            std::move(shape));
}

// The composed lines as text, trailing spaces left out.
std::vector<std::string> Lines(CTextBody& body) {
  std::vector<std::string> lines;
  CTextBlock& holder = *body.holder();
  const LineInfo* info = nullptr;
  uint16_t count = 0, overflow = 0;
  // ASSERT_EQ cannot stand in a function that returns a value. After a failure the loop runs over
  // whatever count holds, which is 0 unless the call set it.
  EXPECT_EQ(TEGetFrameLines(holder.engine(), body.engineFrame(), &info, &count, &overflow), TE_OK);
  for (uint16_t i = 0; i < count; ++i) {
    const TextLine& line = *info[i].line;
    std::string text;
    for (int32_t k = line.firstItem; k < line.endItem; ++k)
      text.push_back(static_cast<char>(line.paragraph->items[static_cast<size_t>(k)].code));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

TEST(FramedText, AMonospacedFrameOfTwentyColumnsBreaksAsTextwrapDoes) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  // The longest expected line, "yellow lanterns hang", has exactly 20 characters, and "dog while
  // seven yellow" would need 22. The breaks therefore hold for a frame that takes 20 or 21 columns
  // and change outside that range.
  const auto body = Framed(MakeRef<CRectPrimitive>(LongRect{0, 0, 61000, 100000}, 0), 5000);
  ASSERT_FALSE(body->isPlain());
  // textwrap.wrap(sentence, 20) in Python.
  const std::vector<std::string> wrapped = {"The quick brown fox", "jumps over the lazy",
                                            "dog while seven",     "yellow lanterns hang",
                                            "above the quiet",     "harbour at night"};
  EXPECT_EQ(Lines(*body), wrapped);
}

TEST(FramedText, TextInAnEllipseKeepsItsInkInsideTheEllipse) {
  const ScopedRegistry registry;
  ScopedTextEngine engine;
  const LongRect oval{2000, 2000, 38000, 22000};
  const auto body = Framed(MakeRef<CEllipsePrimitive>(oval), 1500);
  Canvas canvas(400, 240);
  CRenderContext context(canvas.dc());
  // A hundred units make a pixel, so the oval covers x 20 to 380 and y 20 to 220 of the canvas.
  // The margin of 20 pixels lets stray ink show up.
  context.SetViewMatrix({0.01, 0, 0, 0.01, 0, 0});
  const DescribedFill black = SolidFill(kBlackColor);
  ASSERT_TRUE(context.SetFill(false, &black));
  ASSERT_TRUE(body->Draw(context, 0, 1));
  canvas.Save("text-in-ellipse");
  // Grown by one row of the frame's region, in pixels.
  const double grow = kFrameRowStep / 100.0;
  // Dividing by 200 halves and scales to pixels at once: the centre is (200, 120), and the radii
  // are 180 and 100 before they grow.
  const double cx = (oval.left + oval.right) / 200.0, cy = (oval.top + oval.bottom) / 200.0;
  const double rx = (oval.right - oval.left) / 200.0 + grow;
  const double ry = (oval.bottom - oval.top) / 200.0 + grow;
  size_t inked = 0, outside = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      // Whatever is not pure white counts as ink, including the grey edge pixels of smoothed
      // glyphs.
      if (canvas.At(x, y) == 0xFFFFFF) continue;
      ++inked;
      const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      outside += u * u + v * v > 1;
    }
  // Without this lower bound a blank canvas would pass the next check.
  EXPECT_GT(inked, 500u);
  EXPECT_EQ(outside, 0u);
}

}  // namespace
}  // namespace crv
