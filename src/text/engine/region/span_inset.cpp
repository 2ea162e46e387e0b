// Growing and shrinking a span region.
#include <algorithm>
#include <cstdlib>

#include "base/arithmetic.h"
#include "text/engine/region/span_region.h"

namespace crv {

namespace {

// Puts the span in, replacing every span of its row that it overlaps or touches.
int16_t AddMerged(SpanRegion& region, Span span) {
  auto& spans = region.spans;
  // The binary search needs the spans ordered by y.
  auto first = std::lower_bound(spans.begin(), spans.end(), span.y,
                                [](const Span& s, int32_t y) { return s.y < y; });
  auto last = first;
  while (last != spans.end() && last->y == span.y) {
    // Equal ends count as touching: 0..10 and 10..20 become 0..20.
    if (last->x1 >= span.x0 && last->x0 <= span.x1) {
      span.x0 = std::min(span.x0, last->x0);
      span.x1 = std::max(span.x1, last->x1);
      last = spans.erase(last);
      // The erase invalidates the iterators, and the widened span may now reach a span already
      // passed, so the row is searched again from its start.
      first = std::lower_bound(spans.begin(), spans.end(), span.y,
                               [](const Span& s, int32_t y) { return s.y < y; });
      last = first;
      continue;
    }
    ++last;
  }
  return AddSpan(region, span.x0, span.x1, span.y);
}

// Replaces the region's spans by those of `built`; the box becomes zero.
int16_t TakeSpans(SpanRegion& region, SpanRegion& built) {
  built.box = {};
  // The callers have already added the region's offset to the spans they built; an offset kept
  // here would move them twice.
  built.offsetX = built.offsetY = 0;
  return CopySpanRegion(&region, &built);
}

// A negative dx widens the spans and a positive one narrows them. The sums are done in 64 bits and
// saturated when the span is added.
int16_t HorizontalStep(SpanRegion& region, int32_t dx) {
  auto built = CreateSpanRegion(region.step);
  if (!built) return TE_ERR_MEMORY;
  const auto& spans = region.spans;
  for (size_t i = 0; i < spans.size();) {
    const int32_t y = WrapAdd(spans[i].y, region.offsetY);
    int64_t x0 = int64_t{spans[i].x0} + region.offsetX;
    int64_t x1 = int64_t{spans[i].x1} + region.offsetX;
    size_t j = i + 1;
    if (dx < 0) {
      // Both neighbours grow toward each other, so a gap of up to twice |dx| closes. With dx = -3,
      // spans 0..10 and 15..20 have a gap of 5, within 6: they join to 0..20 and then widen to
      // -3..23.
      const int64_t gap = 2 * std::llabs(int64_t{dx});
      while (j < spans.size() && spans[j].y == spans[i].y &&
             int64_t{spans[j].x0} + region.offsetX - x1 <= gap) {
        x1 = int64_t{spans[j].x1} + region.offsetX;
        ++j;
      }
      x0 += dx;
      x1 -= dx;
    } else if (x1 - x0 > 2 * int64_t{dx}) {
      // With dx = 3, a span 0..10 is wider than 6 and becomes 3..7.
      x0 += dx;
      x1 -= dx;
    } else {
      // A span no wider than twice dx shrinks to zero width at its left end: 0..6 with dx = 3
      // becomes 0..0.
      x1 = x0;
    }
    if (const int16_t status = AddSpan(*built, Saturate<int32_t>(x0), Saturate<int32_t>(x1), y))
      return status;
    i = j;
  }
  return TakeSpans(region, *built);
}

// One span of the row has to cover the whole width; two that cover it together do not count.
bool RowContains(const SpanRegion& region, int32_t row, const Span& span) {
  for (const Span& other : region.spans) {
    const int32_t y = WrapAdd(other.y, region.offsetY);
    if (y == row && other.x0 + region.offsetX <= span.x0 && span.x1 <= other.x1 + region.offsetX)
      return true;
  }
  return false;
}

int16_t GrowVertically(SpanRegion& region, int32_t distance) {
  auto built = CreateSpanRegion(region.step);
  if (!built) return TE_ERR_MEMORY;
  // The distance comes in rounded to whole steps: 8 with a step of 4 gives 2 rows.
  const int32_t rows = distance / region.step;
  for (const Span& stored : region.spans) {
    const Span span{WrapAdd(stored.x0, region.offsetX), WrapAdd(stored.x1, region.offsetX),
                    WrapAdd(stored.y, region.offsetY)};
    if (const int16_t status = AddMerged(*built, span)) return status;
    for (int direction : {-1, 1}) {
      // When the next row already covers this span, that row's own copies reach further in this
      // direction, so copies from here would add nothing. The test reads the unchanged region, not
      // `built`, so copies added so far do not affect it.
      if (RowContains(region, WrapAdd(span.y, direction * region.step), span)) continue;
      for (int32_t r = 1; r <= rows; ++r) {
        const Span copy{span.x0, span.x1,
                        Saturate<int32_t>(int64_t{span.y} + int64_t{direction} * r * region.step)};
        if (const int16_t status = AddMerged(*built, copy)) return status;
      }
    }
  }
  return TakeSpans(region, *built);
}

int16_t ShrinkVertically(SpanRegion& region, int32_t distance) {
  int32_t increment = region.step, done = 0;
  // Intersecting with copies moved down and up removes `increment` from both sides. The increment
  // triples, which takes fewer rounds and still skips no row: after 1 + 3 = 4 rows, a move of 9 =
  // 2 * 4 + 1 rows just meets what is covered. With step 4 and distance 20 the moves are 4, 12 and
  // 4.
  while (done < distance) {
    SpanRegion down = region, up = region;
    if (const int16_t status = OffsetSpanRegion(&down, 0, increment)) return status;
    if (const int16_t status = OffsetSpanRegion(&up, 0, -increment)) return status;
    if (const int16_t status = IntersectSpanRegions(&region, &down, &region)) return status;
    if (const int16_t status = IntersectSpanRegions(&region, &up, &region)) return status;
    done += increment;
    increment = static_cast<int32_t>(std::min<int64_t>(int64_t{increment} * 3, distance - done));
  }
  return TE_OK;
}

int16_t VerticalStep(SpanRegion& region, int32_t dy) {
  if (dy < 0) return GrowVertically(region, -dy);
  if (dy > 0) return ShrinkVertically(region, dy);
  return TE_OK;
}

int16_t InsetOnce(SpanRegion& region, int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return TE_OK;
  // The two directions work on separate copies of the same start, so neither sees the other's
  // result. Shrinking keeps what both leave, and growing joins both, which leaves the corners
  // unfilled.
  SpanRegion copy = region;
  if (const int16_t status = HorizontalStep(region, dx)) return status;
  dy = RoundToNearestStep(dy, region.step);
  if (const int16_t status = VerticalStep(copy, dy)) return status;
  if (dx > 0 || dy > 0) return IntersectSpanRegions(&region, &copy, &region);
  return UnionSpanRegions(&region, &copy, &region);
}

}  // namespace

int16_t InsetSpanRegion(SpanRegion* region, int32_t dx, int32_t dy, bool stepped) {
  if (!region) return TE_ERR_BAD_ARG;
  if (dx == 0 && dy == 0) return TE_OK;
  region->box.x = SaturateAdd(region->box.x, dx);
  region->box.y = SaturateAdd(region->box.y, dy);
  region->box.width = Saturate<int32_t>(int64_t{region->box.width} - 2 * int64_t{dx});
  region->box.height = Saturate<int32_t>(int64_t{region->box.height} - 2 * int64_t{dy});
  // With one side growing and the other shrinking, neither a union nor an intersection of the two
  // results would fit, so the steps run one after the other.
  if (dx != 0 && dy != 0 && (dx < 0) != (dy < 0)) {
    if (const int16_t status = HorizontalStep(*region, dx)) return status;
    return VerticalStep(*region, RoundToNearestStep(dy, region->step));
  }
  if (dx == dy && stepped) {
    // Many small insets shape the corners more gradually than one large one. With step 4 and dx =
    // 20 the unit is 8: two insets of 8, then a rest of 4. For dx = -20 they are -8, -8 and -4.
    const int64_t unit = 2 * int64_t{region->step};
    const int64_t whole = std::llabs(int64_t{dx}) / unit;
    const auto increment = static_cast<int32_t>(dx < 0 ? -unit : unit);
    for (int64_t i = 0; i < whole; ++i)
      if (const int16_t status = InsetOnce(*region, increment, increment)) return status;
    const auto rest = static_cast<int32_t>(int64_t{dx} - whole * increment);
    return InsetOnce(*region, rest, rest);
  }
  return InsetOnce(*region, dx, dy);
}

}  // namespace crv
