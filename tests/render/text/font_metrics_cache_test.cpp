/*
 * Checks the cache that keeps font metrics and character widths, using its own counters to tell a
 * measurement from a hit. Each test asks for fonts through a context on a small canvas and
 * compares the counters before and after. The cache is shared by the whole process, so the fixture
 * empties it on both sides of each test; otherwise the counts would depend on what ran earlier.
 */
#include "render/text/font_metrics_cache.h"

#include <gtest/gtest.h>

#include "render/context/render_context.h"
#include "support/platform/canvas.h"
#include "support/render/text_engine.h"

namespace crv {
namespace {

class FontMetricsCacheTest : public ::testing::Test {
 protected:
  // The canvas is declared before the context, so its device context exists by the time the
  // context binds to it.
  FontMetricsCacheTest() : context(canvas.dc()) { FreeFontMetricsCache(); }
  ~FontMetricsCacheTest() override { FreeFontMetricsCache(); }

  static FontRecord Font(int32_t height) {
    FontRecord font;
    InitFontRecord({0, height}, 400, 0, false, false, false, "Liberation Sans", 0, 0, font);
    return font;
  }

  ScopedTextEngine engine;
  Canvas canvas{8, 8};
  CRenderContext context;
};

TEST_F(FontMetricsCacheTest, MeasuresEachFontAndCharacterOnce) {
  const FontRecord font = Font(1000);
  FontMetrics metrics;
  ASSERT_TRUE(GetCachedFontMetrics(metrics, &font, &context));
  EXPECT_EQ(metrics.ascent, 905);
  const size_t measured = FontMetricsCacheCounters().measurements;
  ASSERT_TRUE(GetCachedFontMetrics(metrics, &font, &context));
  const LongPoint h = GetCachedCharWidth('H', font, &context);
  EXPECT_EQ(GetCachedCharWidth('H', font, &context), h);
  // Of the three calls since the count was taken, only the first width of 'H' measures anything;
  // the repeated metrics and the repeated width are hits.
  EXPECT_EQ(FontMetricsCacheCounters().measurements, measured + 1);
  EXPECT_EQ(h.x, 722);
  // The world-unit mode is put back, and the request is left in the context.
  EXPECT_FALSE(context.renderFlags & RF_DEVICE_COORDS);
  EXPECT_EQ(context.font, font);
  EXPECT_FALSE(GetCachedFontMetrics(metrics, nullptr, &context));
}

TEST_F(FontMetricsCacheTest, TheEleventhFontPushesOutTheFirst) {
  FontMetrics metrics;
  // Heights 100 to 110 make eleven fonts, one more than the cache holds.
  for (int32_t i = 0; i <= 10; ++i) {
    const FontRecord font = Font(100 + i);
    ASSERT_TRUE(GetCachedFontMetrics(metrics, &font, &context));
  }
  EXPECT_EQ(FontMetricsCacheCounters().entries, kFontMetricsEntries);
  const size_t measured = FontMetricsCacheCounters().measurements;
  const FontRecord last = Font(110), first = Font(100);
  ASSERT_TRUE(GetCachedFontMetrics(metrics, &last, &context));
  EXPECT_EQ(FontMetricsCacheCounters().measurements, measured);
  ASSERT_TRUE(GetCachedFontMetrics(metrics, &first, &context));
  // Font 110 was still held, but 100, the oldest, had been dropped and has to be measured again.
  EXPECT_EQ(FontMetricsCacheCounters().measurements, measured + 1);
}

TEST_F(FontMetricsCacheTest, APoolBlockHoldsAHundredAndTwentyEightCharacters) {
  const FontRecord font = Font(50);
  for (uint16_t code = 0; code < 128; ++code) (void)GetCachedCharWidth(code, font, &context);
  EXPECT_EQ(FontMetricsCacheCounters().blocks, 1u);
  (void)GetCachedCharWidth(300, font, &context);
  EXPECT_EQ(FontMetricsCacheCounters().blocks, 2u);
}

TEST_F(FontMetricsCacheTest, EmMetricsAreThousandthsOfTheHeight) {
  const FontRecord font = Font(1000);
  int32_t a1, a2, a3, a4;
  LongRect box;
  EXPECT_EQ(GetCachedEmMetrics(false, font, a1, a2, a3, a4, box), 0);
  FontMetrics metrics;
  ASSERT_TRUE(GetCachedFontMetrics(metrics, &font, nullptr));
  // Integer division cuts off the fraction. With an ascent of 905, a descent of 212 and a height
  // of 1117, a1 is 905000 / 1117 = 810, a2 is 5 * 810 / 7 = 578 and a4 is -189.
  EXPECT_EQ(a1, metrics.ascent * 1000 / metrics.height);
  EXPECT_EQ(a3, a1);
  EXPECT_EQ(a2, 5 * a1 / 7);
  EXPECT_EQ(a4, -metrics.descent * 1000 / metrics.height);
  EXPECT_EQ(box, (LongRect{0, 963, 3000, -378}));
  const LongRect glyph = GetCachedGlyphBox(false, font, 'H');
  // The glyph's right edge is its advance on the same scale: 722000 / 1117 = 646.
  EXPECT_EQ(glyph.right, 722 * 1000 / metrics.height);
  EXPECT_EQ(glyph.top, a1);
}

}  // namespace
}  // namespace crv
