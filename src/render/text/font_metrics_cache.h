// Answers the text engine's constant questions about font metrics and character widths from the
// ten most recently used fonts of each context, each with a hash of the characters measured, and
// measures only what it has not seen.
#pragma once

#include <cstdint>

#include "device/font_record.h"
#include "geometry/point_rect.h"

namespace crv {

class CRenderContext;

inline constexpr size_t kFontMetricsEntries = 10;
inline constexpr size_t kCharHashBuckets = 127;
inline constexpr size_t kCharRecordsPerBlock = 128;

// The render context of the calling task, which the document model knows; the start-up sets it.
// The provider answers null when the task has none.
using TaskRenderContextProvider = CRenderContext* (*)();
void SetTaskRenderContextProvider(TaskRenderContextProvider provider);

// Nonzero on success; null font gives 0.
[[nodiscard]] bool GetCachedFontMetrics(FontMetrics& out, const FontRecord* font,
                                        CRenderContext* context);
// (width, height) of the character in world units; codes above 255 are two bytes, low first.
LongPoint GetCachedCharWidth(uint16_t code, const FontRecord& font, CRenderContext* context);
// In thousandths of the font height; `vertical` for vertical text layouts.
LongRect GetCachedGlyphBox(bool vertical, const FontRecord& font, uint16_t code);
// a1 = a3 = ascent, a4 = -descent, a2 = 5 a1 / 7, in thousandths of the height; 0.
int32_t GetCachedEmMetrics(bool vertical, const FontRecord& font, int32_t& a1, int32_t& a2,
                           int32_t& a3, int32_t& a4, LongRect& box);

// For tests: the number of entries made, pool blocks allocated and measurements taken.
struct FontMetricsCacheCounts {
  size_t entries = 0;
  size_t blocks = 0;
  size_t measurements = 0;
};
FontMetricsCacheCounts FontMetricsCacheCounters();
// Frees every entry and the pool (library exit).
void FreeFontMetricsCache();

}  // namespace crv
