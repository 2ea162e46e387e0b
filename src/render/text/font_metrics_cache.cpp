/*
 * Answers font metric and character width queries from a most-recently-used list of entries keyed
 * by context serial number and font. An entry holds the font's metrics and a hash of character
 * records, which it borrows from a pool of blocks shared with the other entries and hands back
 * when it is reused. A query finds or makes its entry first and measures only what is missing, on
 * the caller's context, the task's, or a temporary one on the desktop. If an entry or record
 * cannot be allocated, the query measures directly and caches nothing.
 */
#include "render/text/font_metrics_cache.h"

#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include "base/scope_guard.h"
#include "crvrendr/window.h"
#include "render/context/render_context.h"

namespace crv {

namespace {

constexpr uint16_t kFreeCode = 0xFFFF;
constexpr int32_t kNotMeasured = -1;

// A record is free while its `code` is 0xFFFF; a used one is linked through `next` into a bucket
// of its entry.
struct CharRecord {
  CharRecord* next = nullptr;
  int32_t width = kNotMeasured;
  int32_t height = 0;
  uint16_t code = kFreeCode;
};

struct CharBlock {
  std::array<CharRecord, kCharRecordsPerBlock> records;
  uint16_t start = 0;
};

// The entry does not own its records: `hash` points into the pool blocks. The chains must go
// through `FreeRecords` before `hash` is cleared, or their records would stay marked as used.
struct MetricsEntry {
  uint64_t context = 0;
  FontRecord font;
  bool metricsValid = false;
  FontMetrics metrics;
  std::array<CharRecord*, kCharHashBuckets> hash{};
};

struct MetricsCache {
  // Most recently used first.
  std::list<MetricsEntry> entries;
  // Reordering the list leaves the blocks where they are in memory, so the pointers in the hash
  // chains stay good.
  std::list<std::unique_ptr<CharBlock>> blocks;
  // Stops rising at `kFontMetricsEntries`; from then on the last entry in the list is reused.
  size_t created = 0;
  size_t measurements = 0;
  TaskRenderContextProvider taskContext = nullptr;
};

MetricsCache& Cache() {
  // Never destroyed: the library's shut-down, itself run while static data goes, empties it.
  static MetricsCache& cache = *new MetricsCache;
  return cache;
}

CRenderContext* TaskContext() { return Cache().taskContext ? Cache().taskContext() : nullptr; }

// Equal bytes, or equal fields and faces: records read from files may differ in padding.
bool SameFont(const FontRecord& a, const FontRecord& b) {
  if (a == b) return true;
  // Of the style just the low three bits count, and the faces are compared no further than their
  // terminators.
  return a.width == b.width && a.height == b.height && a.weight == b.weight &&
         a.escapement == b.escapement && a.charSet == b.charSet && a.kind == b.kind &&
         (a.style & 7) == (b.style & 7) &&
         std::strncmp(a.face.data(), b.face.data(), kFaceNameSize) == 0;
}

void FreeRecords(MetricsEntry& entry) {
  for (CharRecord*& head : entry.hash) {
    for (CharRecord* r = head; r;) {
      // The reset clears `next` and marks the record free, so the link is read first.
      CharRecord* next = r->next;
      *r = {};
      r = next;
    }
    head = nullptr;
  }
}

MetricsEntry* FindFontMetricsEntry(uint64_t context, const FontRecord& font) {
  MetricsCache& cache = Cache();
  for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
    if (it->context != context || !SameFont(it->font, font)) continue;
    cache.entries.splice(cache.entries.begin(), cache.entries, it);
    return &cache.entries.front();
  }
  try {
    if (cache.created < kFontMetricsEntries) {
      cache.entries.emplace_front();
      ++cache.created;
    } else {
      // The least recently used entry moves to the front to be refilled, and its records return to
      // the pool before the hash is cleared below.
      cache.entries.splice(cache.entries.begin(), cache.entries, std::prev(cache.entries.end()));
      FreeRecords(cache.entries.front());
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  MetricsEntry& entry = cache.entries.front();
  entry.context = context;
  entry.font = font;
  entry.metricsValid = false;
  entry.hash = {};
  return &entry;
}

// The record still carries the free code when it is returned: the caller must give it a real code
// before asking again, or a later search could hand it out twice.
CharRecord* TakeFreeRecord() {
  MetricsCache& cache = Cache();
  for (size_t tried = 0; tried < cache.blocks.size(); ++tried) {
    CharBlock& block = *cache.blocks.front();
    for (size_t k = 0; k < kCharRecordsPerBlock; ++k) {
      // The search resumes after the last record handed out and wraps round: from a start of 127
      // it looks at 127, then 0, 1 and so on.
      const size_t i = (block.start + k) % kCharRecordsPerBlock;
      if (block.records[i].code != kFreeCode) continue;
      block.start = uint16_t((i + 1) % kCharRecordsPerBlock);
      return &block.records[i];
    }
    // A full block goes to the end before the next is tried.
    cache.blocks.splice(cache.blocks.end(), cache.blocks, cache.blocks.begin());
  }
  try {
    cache.blocks.push_front(std::make_unique<CharBlock>());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Record 0 goes to the caller, so the next search starts at 1.
  cache.blocks.front()->start = 1;
  return &cache.blocks.front()->records[0];
}

CharRecord* GetCharRecord(MetricsEntry& entry, uint16_t code) {
  // 0xFFFF marks free records and cannot be stored; the null makes `GetCachedCharWidth` measure
  // that code afresh.
  if (code == kFreeCode) return nullptr;
  // Codes 65 and 192 both fall into bucket 65, hence the chain.
  CharRecord*& bucket = entry.hash[code % kCharHashBuckets];
  for (CharRecord* r = bucket; r; r = r->next)
    if (r->code == code) return r;
  CharRecord* record = TakeFreeRecord();
  if (!record) return nullptr;
  *record = {.next = bucket, .width = kNotMeasured, .height = 0, .code = code};
  bucket = record;
  return record;
}

// Runs `measure` on the measuring context in world-unit mode with the font requested.
template <class Measure>
void WithMeasuringContext(CRenderContext* context, const FontRecord& font, Measure&& measure) {
  if (!context) context = TaskContext();
  HWND desktop = nullptr;
  HDC dc = nullptr;
  std::unique_ptr<CRenderContext> temporary;
  if (!context) {
    desktop = GetDesktopWindow();
    dc = GetDC(desktop);
    temporary = std::make_unique<CRenderContext>(dc);
    context = temporary.get();
  }
  const uint16_t flags = context->renderFlags;
  context->renderFlags |= RF_DEVICE_COORDS;
  // The context keeps this as its requested font after the call. Just the `RF_DEVICE_COORDS` bit
  // is put back below, so other flags stay as `measure` left them.
  context->font = font;
  ++Cache().measurements;
  measure(*context);
  context->renderFlags =
      uint16_t((context->renderFlags & ~RF_DEVICE_COORDS) | (flags & RF_DEVICE_COORDS));
  if (temporary) {
    // The temporary context was built on `dc`, so it must go before the DC is released.
    temporary.reset();
    ReleaseDC(desktop, dc);
  }
}

LongPoint MeasureChar(CRenderContext* context, uint16_t code, const FontRecord& font) {
  const char bytes[2] = {char(code & 0xFF), char(code >> 8)};
  LongPoint size{};
  WithMeasuringContext(context, font,
                       [&](CRenderContext& c) { size = c.MeasureText(bytes, code < 256 ? 1 : 2); });
  return size;
}

// Null contexts share serial 0, even when the task's context does the measuring. `NextTextSerial`
// starts at 1, so its serials do not collide with that.
uint64_t SerialOf(CRenderContext* context) { return context ? context->textSerial : 0; }

// value * 1000 / divisor, cut to 16 bits and widened; 0 for a zero divisor.
int32_t Thousandths(int64_t value, int32_t divisor) {
  if (divisor == 0) return 0;
  // 12 of 16 gives 750, and -3 of 16 gives -187, as the division truncates towards zero.
  return int16_t(uint16_t(int32_t(value * 1000 / divisor)));
}

}  // namespace

void SetTaskRenderContextProvider(TaskRenderContextProvider provider) {
  Cache().taskContext = provider;
}

// The cache knows contexts by serial number, as addresses are reused.
uint64_t NextTextSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

bool GetCachedFontMetrics(FontMetrics& out, const FontRecord* font, CRenderContext* context) {
  if (!font) return false;
  const auto compute = [&](FontMetrics& into) {
    bool ok = false;
    WithMeasuringContext(context, *font,
                         [&](CRenderContext& c) { ok = c.GetTextMetrics(into, true); });
    return ok;
  };
  MetricsEntry* entry = FindFontMetricsEntry(SerialOf(context), *font);
  if (!entry) return compute(out);
  // A failed measurement leaves `metricsValid` false, so the next call tries again; `out` is then
  // left untouched.
  if (!entry->metricsValid) {
    if (!compute(entry->metrics)) return false;
    entry->metricsValid = true;
  }
  out = entry->metrics;
  return true;
}

LongPoint GetCachedCharWidth(uint16_t code, const FontRecord& font, CRenderContext* context) {
  MetricsEntry* entry = FindFontMetricsEntry(SerialOf(context), font);
  CharRecord* record = entry ? GetCharRecord(*entry, code) : nullptr;
  if (!record) return MeasureChar(context, code, font);
  // `MeasureText` returns no negative size, so -1 cannot be a measured width. A measured 0 is kept
  // like other widths.
  if (record->width == kNotMeasured) {
    const LongPoint size = MeasureChar(context, code, font);
    record->width = size.x;
    record->height = size.y;
  }
  return {record->width, record->height};
}

// The metrics come from the cache, but the width is measured on each call. With height 20, ascent
// 16, descent 4 and width 10 the horizontal box is {0, 800, 500, -200}, y running up from the
// baseline; the vertical one is centred, from -250 to 250. If the metrics fail, the height is 0
// and the scaled values become 0.
LongRect GetCachedGlyphBox(bool vertical, const FontRecord& font, uint16_t code) {
  FontMetrics metrics;
  if (!GetCachedFontMetrics(metrics, &font, nullptr)) metrics = {};
  const int32_t h = metrics.height;
  const int32_t w = MeasureChar(nullptr, code, font).x;
  if (vertical)
    return {Thousandths(-(w / 2), h), Thousandths(metrics.internalLeading, h),
            Thousandths(w / 2, h), 1000};
  return {0, Thousandths(metrics.ascent, h), Thousandths(w, h),
          Thousandths(-int64_t(metrics.descent), h)};
}

int32_t GetCachedEmMetrics(bool vertical, const FontRecord& font, int32_t& a1, int32_t& a2,
                           int32_t& a3, int32_t& a4, LongRect& box) {
  FontMetrics metrics;
  if (!GetCachedFontMetrics(metrics, &font, nullptr)) metrics = {};
  a1 = a3 = Thousandths(metrics.ascent, metrics.height);
  a4 = Thousandths(-int64_t(metrics.descent), metrics.height);
  // An `a1` of 800 gives 571.
  a2 = 5 * a1 / 7;
  // The box is fixed and does not depend on the font.
  box = vertical ? LongRect{-378, 0, 963, 3000} : LongRect{0, 963, 3000, -378};
  return 0;
}

FontMetricsCacheCounts FontMetricsCacheCounters() {
  const MetricsCache& cache = Cache();
  return {cache.created, cache.blocks.size(), cache.measurements};
}

void FreeFontMetricsCache() {
  MetricsCache& cache = Cache();
  const TaskRenderContextProvider provider = cache.taskContext;
  // Entries and blocks go together, since the hash chains point into the blocks, and the counters
  // restart at 0. The provider is put back so that later queries still find the task's context.
  cache = {};
  cache.taskContext = provider;
}

}  // namespace crv
