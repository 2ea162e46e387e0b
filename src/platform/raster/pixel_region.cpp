/*
 * Keeps a set of pixels in a shared pixman region and does set arithmetic on it. Queries go
 * through Read, which lends one common empty region when nothing is held; changes go through
 * Write, which first gives the object bands of its own if others share them. The operations settle
 * empty operands before calling Write, so those cases copy nothing. Spans are sorted and merged
 * into disjoint boxes before pixman builds bands from them. When a checked pixman call fails, the
 * shortage is noted and bad_alloc thrown.
 */
#include "platform/raster/pixel_region.h"

#include <algorithm>
#include <new>
#include <vector>

#include "crvrendr/gdi.h"
#include "platform/memory_shortage.h"

namespace crv::platform {
namespace {

// pixman allocates with malloc, past `new` and the entry points' watch, and answers its failures
// with false; the layer's boundary turns bad_alloc into a failed call.
[[noreturn]] void RanOut() {
  NoteMemoryShortage();
  throw std::bad_alloc();
}

void Check(pixman_bool_t done) {
  if (!done) RanOut();
}

}  // namespace

// Rectangles that do not meet give crossed edges: x ranges [0, 4) and [6, 9) yield left 6, right
// 4. Such results become the zero rectangle, so that empty results compare equal.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  PixelRect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
  return result.IsEmpty() ? PixelRect{} : result;
}

namespace {

// The region starts zeroed, which pixman frees as empty: when the shared count cannot be made,
// the deleter runs before any pixman_region32_init.
std::shared_ptr<pixman_region32_t> NewRegion() {
  return std::shared_ptr<pixman_region32_t>(new pixman_region32_t{}, [](pixman_region32_t* region) {
    pixman_region32_fini(region);
    delete region;
  });
}

// Made once and never freed. Every region without bands reads this same one, so it must not be
// changed.
pixman_region32_t* EmptyRegion() {
  static pixman_region32_t* const empty = [] {
    auto* region = new pixman_region32_t;
    pixman_region32_init(region);
    return region;
  }();
  return empty;
}

}  // namespace

namespace {

// Spans in row order, and by left edge within a row. Outlines cover few rows for their spans, so
// they are counted into their rows first.
std::vector<Span> SortedByRow(std::span<const Span> spans) {
  // Needs at least one span, since both iterators are dereferenced. FromSpans calls this only for
  // spans out of order, so there are two or more.
  const auto [low, high] = std::minmax_element(
      spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y < b.y; });
  const int64_t rows = int64_t{high->y} - low->y + 1;
  std::vector<Span> sorted(spans.begin(), spans.end());
  const auto byLeft = [](const Span& a, const Span& b) { return a.left < b.left; };
  // Counting needs a slot per row, so widely scattered spans are sorted by comparison instead: 10
  // spans go that way once they stretch over more than 104 rows.
  if (rows > 4 * static_cast<int64_t>(spans.size()) + 64) {
    std::sort(sorted.begin(), sorted.end(), [](const Span& a, const Span& b) {
      return a.y != b.y ? a.y < b.y : a.left < b.left;
    });
    return sorted;
  }
  const int32_t top = low->y;
  // Counts are stored one slot late, so that the running sum turns them into each row's first
  // index. Spans on rows 5, 7, 5 count as {0, 2, 0, 1} and sum to {0, 2, 2, 3}: row 5 fills 0 and
  // 1, row 7 fills 2.
  std::vector<size_t> starts(static_cast<size_t>(rows) + 1);
  for (const Span& span : spans) ++starts[static_cast<size_t>(span.y - top) + 1];
  for (size_t row = 1; row < starts.size(); ++row) starts[row] += starts[row - 1];
  std::vector<size_t> next(starts.begin(), starts.end() - 1);
  for (const Span& span : spans) sorted[next[static_cast<size_t>(span.y - top)]++] = span;
  for (size_t row = 0; row + 1 < starts.size(); ++row)
    if (starts[row + 1] - starts[row] > 1)
      std::sort(sorted.begin() + static_cast<ptrdiff_t>(starts[row]),
                sorted.begin() + static_cast<ptrdiff_t>(starts[row + 1]), byLeft);
  return sorted;
}

}  // namespace

pixman_region32_t* PixelRegion::Read() const { return region_ ? region_.get() : EmptyRegion(); }

// The copy is complete before region_ is replaced, so a failed copy leaves this object with its
// old bands.
pixman_region32_t* PixelRegion::Write() {
  if (!region_) {
    region_ = NewRegion();
    pixman_region32_init(region_.get());
  } else if (region_.use_count() > 1) {
    auto copy = NewRegion();
    pixman_region32_init(copy.get());
    if (!pixman_region32_copy(copy.get(), region_.get())) RanOut();
    region_ = std::move(copy);
  }
  return region_.get();
}

PixelRegion::PixelRegion(const PixelRect& rect) {
  if (rect.IsEmpty()) return;
  region_ = NewRegion();
  pixman_region32_init_rect(region_.get(), rect.left, rect.top, static_cast<unsigned>(rect.Width()),
                            static_cast<unsigned>(rect.Height()));
}

PixelRegion PixelRegion::FromSpans(std::span<const Span> spans) {
  // Scan converters hand spans over in order already; lines do not.
  std::vector<Span> sorted;
  if (!std::is_sorted(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.y != b.y ? a.y < b.y : a.left < b.left;
      })) {
    sorted = SortedByRow(spans);
    spans = sorted;
  }
  // Merge what overlaps or touches on one row, so that pixman receives disjoint boxes.
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(spans.size());
  for (const Span& span : spans) {
    if (span.left >= span.right) continue;
    // Relies on the sort: only the last box can meet the next span. [2, 5), [5, 8) and [7, 9)
    // become [2, 9); the max keeps a span lying inside the box from shortening it.
    if (!boxes.empty() && boxes.back().y1 == span.y && span.left <= boxes.back().x2) {
      boxes.back().x2 = std::max(boxes.back().x2, span.right);
      continue;
    }
    boxes.push_back({span.left, span.y, span.right, span.y + 1});
  }
  PixelRegion region;
  if (boxes.empty()) return region;
  region.region_ = NewRegion();
  if (!pixman_region32_init_rects(region.region_.get(), boxes.data(),
                                  static_cast<int>(boxes.size()))) {
    // Makes the region a valid empty one again before the throw, because unwinding runs the
    // deleter on it.
    pixman_region32_init(region.region_.get());
    RanOut();
  }
  return region;
}

// Asks pixman rather than testing region_, since an intersection or subtraction can leave bands
// that hold no pixels.
bool PixelRegion::IsEmpty() const { return !pixman_region32_not_empty(Read()); }

PixelRect PixelRegion::Bounds() const {
  if (IsEmpty()) return {};
  const pixman_box32_t* box = pixman_region32_extents(Read());
  return {box->x1, box->y1, box->x2, box->y2};
}

int PixelRegion::Complexity() const {
  const size_t boxes = Boxes().size();
  return boxes == 0 ? NULLREGION : boxes == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool PixelRegion::Contains(int32_t x, int32_t y) const {
  return pixman_region32_contains_point(Read(), x, y, nullptr);
}

bool PixelRegion::Overlaps(const PixelRect& rect) const {
  if (rect.IsEmpty()) return false;
  pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
  return pixman_region32_contains_rectangle(Read(), &box) != PIXMAN_REGION_OUT;
}

// The view points into the region's own storage, so it must not be used after the region changes
// or goes away.
std::span<const pixman_box32_t> PixelRegion::Boxes() const {
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(Read(), &count);
  return {boxes, static_cast<size_t>(count)};
}

void PixelRegion::Intersect(const PixelRegion& other) {
  if (IsEmpty()) return;
  if (other.IsEmpty()) {
    region_.reset();
    return;
  }
  pixman_region32_t* region = Write();
  Check(pixman_region32_intersect(region, region, other.Read()));
}

void PixelRegion::Intersect(const PixelRect& rect) {
  if (IsEmpty()) return;
  if (rect.IsEmpty()) {
    region_.reset();
    return;
  }
  pixman_region32_t* region = Write();
  Check(pixman_region32_intersect_rect(region, region, rect.left, rect.top,
                                       static_cast<unsigned>(rect.Width()),
                                       static_cast<unsigned>(rect.Height())));
}

void PixelRegion::Unite(const PixelRegion& other) {
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    region_ = other.region_;
    return;
  }
  pixman_region32_t* region = Write();
  Check(pixman_region32_union(region, region, other.Read()));
}

void PixelRegion::Subtract(const PixelRegion& other) {
  if (IsEmpty() || other.IsEmpty()) return;
  pixman_region32_t* region = Write();
  Check(pixman_region32_subtract(region, region, other.Read()));
}

// The common part is taken first, because Unite changes this region. On one row, [0, 4) and [2, 6)
// share [2, 4); the union [0, 6) less that leaves [0, 2) and [4, 6).
void PixelRegion::Xor(const PixelRegion& other) {
  PixelRegion both = *this;
  both.Intersect(other);
  Unite(other);
  Subtract(both);
}

void PixelRegion::Translate(int32_t dx, int32_t dy) {
  // A move by nothing returns before Write, which would otherwise copy shared bands.
  if (IsEmpty() || (dx == 0 && dy == 0)) return;
  pixman_region32_translate(Write(), dx, dy);
}

bool PixelRegion::operator==(const PixelRegion& other) const {
  return pixman_region32_equal(Read(), other.Read());
}

}  // namespace crv::platform
