/*
 * Keeps a set of device pixels as a pixman region of disjoint boxes whose right and bottom edges
 * are exclusive. Every constructor leaves region_ initialised, which the in-place set operations,
 * the swaps in the moves and the queries rely on. Operations that may allocate hand pixman's
 * answer to Check, so a failure surfaces as an exception. The const methods cast const away only
 * to call pixman's queries.
 */
#include "platform/gdi/pixel_region.h"

#include <algorithm>
#include <new>
#include <vector>

#include "crvrendr/gdi.h"

namespace crv::platform {
namespace {

// pixman answers allocation failures with false; the layer's boundary turns bad_alloc into a
// failed call.
void Check(pixman_bool_t done) {
  if (!done) throw std::bad_alloc();
}

}  // namespace

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  PixelRect result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
  // Rectangles that miss each other give crossed edges: columns 0 to 4 and 6 to 9 yield left 6,
  // right 4. Returning the zero rectangle instead gives callers one form of empty to compare.
  return result.IsEmpty() ? PixelRect{} : result;
}

PixelRegion::PixelRegion(const PixelRect& rect) {
  // A reversed rectangle has a negative width, which the unsigned cast below would turn into a
  // huge one.
  if (rect.IsEmpty())
    pixman_region32_init(&region_);
  else
    pixman_region32_init_rect(&region_, rect.left, rect.top, static_cast<unsigned>(rect.Width()),
                              static_cast<unsigned>(rect.Height()));
}

PixelRegion PixelRegion::FromSpans(std::span<const Span> spans) {
  std::vector<Span> sorted(spans.begin(), spans.end());
  // With spans ordered by row and then left edge, a span can only join the last box made, so the
  // loop looks no further back.
  std::sort(sorted.begin(), sorted.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; });
  // Merge what overlaps or touches on one row, so that pixman receives disjoint boxes.
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(sorted.size());
  for (const Span& span : sorted) {
    if (span.left >= span.right) continue;
    // On one row, 2 to 5 and 5 to 9 become 2 to 9; a following 4 to 6 lies inside, and the max
    // keeps the right edge at 9.
    if (!boxes.empty() && boxes.back().y1 == span.y && span.left <= boxes.back().x2) {
      boxes.back().x2 = std::max(boxes.back().x2, span.right);
      continue;
    }
    boxes.push_back({span.left, span.y, span.right, span.y + 1});
  }
  PixelRegion region;
  // The default constructor has already initialised region_, and init_rects initialises it afresh,
  // so the first state is released before.
  pixman_region32_fini(&region.region_);
  Check(pixman_region32_init_rects(&region.region_, boxes.data(), static_cast<int>(boxes.size())));
  return region;
}

PixelRegion::PixelRegion(const PixelRegion& other) {
  // pixman's copy expects an initialised destination, since it may reuse or free the storage found
  // there.
  pixman_region32_init(&region_);
  Check(pixman_region32_copy(&region_, &other.region_));
}

PixelRegion& PixelRegion::operator=(const PixelRegion& other) {
  if (this != &other) Check(pixman_region32_copy(&region_, &other.region_));
  return *this;
}

PixelRegion::PixelRegion(PixelRegion&& other) noexcept : PixelRegion() {
  std::swap(region_, other.region_);
  // pixman's empty regions point at shared static data, so swapping the structures is safe.
}

PixelRegion& PixelRegion::operator=(PixelRegion&& other) noexcept {
  // Nothing is allocated, so this cannot fail; the old pixels live on in `other` until it is
  // destroyed or reassigned.
  std::swap(region_, other.region_);
  return *this;
}

bool PixelRegion::IsEmpty() const {
  return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region_));
}

PixelRect PixelRegion::Bounds() const {
  if (IsEmpty()) return {};
  const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
  return {box->x1, box->y1, box->x2, box->y2};
}

int PixelRegion::Complexity() const {
  const size_t boxes = Boxes().size();
  return boxes == 0 ? NULLREGION : boxes == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool PixelRegion::Contains(int32_t x, int32_t y) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), x, y, nullptr);
}

bool PixelRegion::Overlaps(const PixelRect& rect) const {
  if (rect.IsEmpty()) return false;
  pixman_box32_t box{rect.left, rect.top, rect.right, rect.bottom};
  return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&region_), &box) !=
         PIXMAN_REGION_OUT;
}

std::span<const pixman_box32_t> PixelRegion::Boxes() const {
  int count = 0;
  const pixman_box32_t* boxes =
      pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &count);
  // The view points into region_'s own storage, so changing or destroying the region invalidates
  // it.
  return {boxes, static_cast<size_t>(count)};
}

void PixelRegion::Intersect(const PixelRegion& other) {
  Check(pixman_region32_intersect(&region_, &region_,
                                  const_cast<pixman_region32_t*>(&other.region_)));
}

void PixelRegion::Intersect(const PixelRect& rect) {
  if (rect.IsEmpty()) {
    pixman_region32_clear(&region_);
    return;
  }
  Check(pixman_region32_intersect_rect(&region_, &region_, rect.left, rect.top,
                                       static_cast<unsigned>(rect.Width()),
                                       static_cast<unsigned>(rect.Height())));
}

void PixelRegion::Unite(const PixelRegion& other) {
  Check(pixman_region32_union(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_)));
}

void PixelRegion::Subtract(const PixelRegion& other) {
  Check(
      pixman_region32_subtract(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_)));
}

void PixelRegion::Xor(const PixelRegion& other) {
  // The overlap is saved before Unite changes this region. With 0 to 4 and 2 to 6 on a row, the
  // overlap is 2 to 4, the union 0 to 6, and 0 to 2 and 4 to 6 remain.
  PixelRegion both = *this;
  both.Intersect(other);
  Unite(other);
  Subtract(both);
}

void PixelRegion::Translate(int32_t dx, int32_t dy) { pixman_region32_translate(&region_, dx, dy); }

bool PixelRegion::operator==(const PixelRegion& other) const {
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&region_),
                               const_cast<pixman_region32_t*>(&other.region_));
}

}  // namespace crv::platform
