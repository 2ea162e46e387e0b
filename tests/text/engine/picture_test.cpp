/*
 * Flows text into a circular frame region, draws it and checks that the glyphs stay within the
 * region's spans. The outline is turned into spans, the frame takes those spans as its shape, and
 * the runs the host collects are measured against the same spans. The result is also painted into
 * a PNG, where the region, the glyph boxes and the background have different colours.
 */
#include <cmath>
#include <numbers>

#include "base/arithmetic.h"
#include "support/png_file.h"
#include "support/test_files.h"
#include "support/text/engine/engine_fixture.h"

namespace crv {
namespace {

// True if every row the box touches has one span that holds the box's full width. FloorDiv rounds
// down for negative values too: with a step of 1053, a y0 of 1100 starts at row 1053 and a y0 of
// -1 at row -1053.
bool Covered(const SpanRegion& region, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  for (int64_t row = FloorDiv(y0, region.step) * region.step; row < y1; row += region.step) {
    bool found = false;
    for (const Span& span : region.spans) found |= span.y == row && span.x0 <= x0 && x1 <= span.x1;
    if (!found) return false;
  }
  return true;
}

TEST_F(EngineTest, TextFlowedIntoACircleStaysInsideIt) {
  constexpr int32_t kRadius = 24000;
  std::vector<OutlinePoint> outline;
  // There are 361 points for 360 degrees: the last one falls on the first again and closes the
  // outline.
  for (int i = 0; i <= 360; ++i) {
    const double angle = 2 * std::numbers::pi * i / 360;
    outline.push_back({kRadius + static_cast<int32_t>(std::lround(kRadius * std::cos(angle))),
                       kRadius + static_cast<int32_t>(std::lround(kRadius * std::sin(angle))),
                       static_cast<int16_t>(i == 0     ? OUTLINE_FIRST
                                            : i == 360 ? OUTLINE_LAST
                                                       : OUTLINE_LINE)});
  }
  auto region = CreateSpanRegion(1053);
  ASSERT_EQ(BuildSpanRegion(region.get(), outline), TE_OK);
  TextFrame* frame = NewFrame(2 * kRadius, 2 * kRadius);
  const FrameUpdate* updates = nullptr;
  ASSERT_EQ(TESetFrameRegion(engine, frame, region.get(), &updates), TE_OK);
  const Bytes words = ReadWholeFile(SourcePath("tests/text/engine/data/words.txt"));
  // The word file must hold at least 1500 bytes, or the end iterator would lie beyond its data.
  Append(frame, std::string(words.begin(), words.begin() + 1500), host.AddFormat(3));
  ASSERT_EQ(TEDrawFrame(engine, frame, nullptr), TE_OK);
  ASSERT_GT(host.runs.size(), 20u);

  constexpr int kScale = 100;
  const int size = 2 * kRadius / kScale;
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0xFFFFFF);
  for (const Span& span : region->spans)
    for (int32_t y = span.y / kScale; y < (span.y + region->step) / kScale && y < size; ++y)
      for (int32_t x = span.x0 / kScale; x < span.x1 / kScale; ++x)
        pixels[static_cast<size_t>(y) * size + x] = 0xDDEEFF;
  // Misplaced glyphs are counted and checked once after the loop, so the picture is still written
  // when some are outside.
  size_t outside = 0;
  for (const DrawnRun& run : host.runs) {
    int32_t x = run.x;
    for (const GlyphEntry& glyph : run.glyphs) {
      // A glyph box is 963 + 378 = 1341 high, more than the step of 1053, so it touches at least
      // two rows and all of them must cover it.
      const int32_t top = run.y - 963, bottom = run.y + 378;
      if (glyph.code != ' ') {
        // Justification rounds each space's share: a line may end a unit per space beyond.
        outside += !Covered(*region, x, x + 600 - 20, top, bottom);
        for (int32_t py = top / kScale; py < bottom / kScale; ++py)
          for (int32_t px = x / kScale + 1; px < (x + 600) / kScale; ++px)
            if (px >= 0 && py >= 0 && px < size && py < size)
              pixels[static_cast<size_t>(py) * size + px] = 0x203040;
      }
      x += glyph.dx;
    }
  }
  EXPECT_EQ(outside, 0u);
  EXPECT_TRUE(WritePng(BuildPath("text-engine-circle.png"), pixels, size, size));
}

}  // namespace
}  // namespace crv
