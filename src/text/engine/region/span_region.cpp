/*
 * Combines areas held as sorted horizontal spans and finds room for lines in them. Spans are kept
 * relative to a region's offset while both boxes are absolute, so moving a region leaves its spans
 * untouched and SpanCursor adds the offset back for the walks. The four set operations write
 * through AddSpan, which keeps spans sorted by y and then x0, the order the walks rely on. They
 * build a fresh region through BuildInto and end by fitting the nominal box to the span box.
 * FindLineSlot searches in relative coordinates and reports an absolute place.
 */
#include "text/engine/region/span_region.h"

#include <algorithm>
#include <cstdlib>

#include "base/arithmetic.h"

namespace crv {

namespace {

Span Absolute(const SpanRegion& region, const Span& span) {
  return {WrapAdd(span.x0, region.offsetX), WrapAdd(span.x1, region.offsetX),
          WrapAdd(span.y, region.offsetY)};
}

// Edges are 64-bit because x plus width can pass the 32-bit range.
int64_t Right(const Box& box) { return int64_t{box.x} + box.width; }
int64_t Bottom(const Box& box) { return int64_t{box.y} + box.height; }

// The size is taken from the 64-bit edges before anything is narrowed, so a clamped edge does not
// distort it.
Box FromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {Saturate<int32_t>(left), Saturate<int32_t>(top), Saturate<int32_t>(right - left),
          Saturate<int32_t>(bottom - top)};
}

// Brings the nominal box to the span box; the bottom stays when it lies at most one step above.
void ApplyBoxRule(SpanRegion& region) {
  const Box& spans = region.spanBox;
  const int64_t oldBottom = Bottom(region.box);
  const int64_t spanBottom = Bottom(spans);
  // With a step of 10 and spans ending at 100, an old bottom of 95 stays, while 85 (more than a
  // step above) and 105 (below the spans) both become 100.
  const int64_t bottom =
      oldBottom <= spanBottom && spanBottom <= oldBottom + region.step ? oldBottom : spanBottom;
  region.box = FromEdges(spans.x, spans.y, Right(spans), bottom);
}

// Walks one region's spans in absolute coordinates.
struct SpanCursor {
  // Held by reference: the region has to outlive the cursor and keep its spans unchanged during
  // the walk.
  const SpanRegion& region;
  size_t index = 0;

  bool Valid() const { return index < region.spans.size(); }
  Span Current() const { return Absolute(region, region.spans[index]); }
  void Advance() { ++index; }
};

// Builds into a new region and copies it into `destination` only when all went well.
template <class Build>
int16_t BuildInto(const SpanRegion* a, const SpanRegion* b, SpanRegion* destination,
                  Build&& build) {
  // The walks match rows by equal y, so two regions of different steps are refused.
  if (!a || !b || !destination || a->step != b->step) return TE_ERR_BAD_ARG;
  auto result = CreateSpanRegion(a->step);
  if (!result) return TE_ERR_MEMORY;
  if (const int16_t status = build(*result); status != TE_OK) return status;
  // The result is separate until here, so `destination` may be `a` or `b`. It also takes over the
  // new region's offset of 0, which means its spans end up absolute.
  return CopySpanRegion(destination, result.get());
}

// Boxes are half-open: one ending at 10 and one starting at 10 do not overlap.
bool Overlap(const Box& a, const Box& b) {
  return a.x < Right(b) && b.x < Right(a) && a.y < Bottom(b) && b.y < Bottom(a);
}

}  // namespace

std::unique_ptr<SpanRegion> CreateSpanRegion(int32_t step) {
  // The step is a divisor in the rounding functions and in MakeRectSpanRegion, so it must be at
  // least 1.
  if (step < 1) return nullptr;
  auto region = std::make_unique<SpanRegion>();
  region->step = step;
  region->spans.reserve(kSpanBlock);
  return region;
}

int16_t DestroySpanRegion(std::unique_ptr<SpanRegion> region) {
  region.reset();
  return TE_OK;
}

// Copies the whole state, step, offset and capacity included, not just the area.
int16_t CopySpanRegion(SpanRegion* destination, const SpanRegion* source) {
  if (!destination || !source) return TE_ERR_BAD_ARG;
  if (destination == source) return TE_OK;
  *destination = *source;
  return TE_OK;
}

// Empties the area and resets the offset; the step stays, so the region can be filled again on the
// same rows.
int16_t ClearSpanRegion(SpanRegion* region) {
  if (!region) return TE_ERR_BAD_ARG;
  region->spans.clear();
  region->capacity = kSpanBlock;
  region->box = {};
  region->spanBox = {};
  region->offsetX = region->offsetY = 0;
  return TE_OK;
}

// A negative direction rounds down, zero or a positive one up: with a step of 10, -13 becomes -20
// or -10.
int32_t RoundToStep(int32_t value, int32_t step, int direction) {
  const int64_t rounded =
      direction < 0 ? FloorDiv(value, step) * step : CeilDiv(value, step) * step;
  return Saturate<int32_t>(rounded);
}

// Halves go away from zero: with a step of 10, 14 gives 10, 15 gives 20 and -15 gives -20.
int32_t RoundToNearestStep(int32_t value, int32_t step) {
  const int64_t remainder = std::llabs(int64_t{value} % step);
  const int64_t half = step / 2;
  const int64_t towardZero = int64_t{value} / step * step;
  // For a step of 1 both `half` and the remainder are 0; the second test keeps such a value from
  // moving on by a step.
  if (remainder >= half && remainder != 0)
    return Saturate<int32_t>(value < 0 ? towardZero - step : towardZero + step);
  return Saturate<int32_t>(towardZero);
}

int16_t MakeRectSpanRegion(SpanRegion* region, const Box& rect) {
  if (!region) return TE_ERR_NO_POSITION;
  region->box = rect;
  region->offsetX = region->offsetY = 0;
  region->spans.clear();
  const int64_t step = region->step;
  // Rows are widened outwards to whole steps: y 5 and height 20 with a step of 10 run from 0 to
  // 30, three rows. `box` keeps the exact rectangle, `spanBox` the widened one.
  const int64_t top = FloorDiv(rect.y, step) * step;
  const int64_t bottom = CeilDiv(int64_t{rect.y} + rect.height, step) * step;
  const int64_t count = (bottom - top) / step;
  // An empty rectangle and one with too many rows give the same status. By now `box` holds the
  // rectangle and the old spans are gone, so a failed call does not preserve the region.
  if (rect.height <= 0 || count <= 0 || count > kMaxSpans || rect.width <= 0) {
    region->spanBox = {};
    return TE_ERR_MEMORY;
  }
  region->spanBox = FromEdges(rect.x, top, Right(rect), bottom);
  // Capacity goes up in blocks of 64: 65 rows give 128. For 32767 rows the formula yields 32768,
  // which the cap keeps within 16 bits.
  if (region->capacity < count)
    region->capacity = static_cast<int16_t>(std::min<int64_t>(kMaxSpans, (count / 64 + 1) * 64));
  region->spans.reserve(static_cast<size_t>(count));
  for (int64_t row = 0; row < count; ++row)
    region->spans.push_back(
        {rect.x, Saturate<int32_t>(Right(rect)), static_cast<int32_t>(top + row * step)});
  return TE_OK;
}

// Moves the offset and the two boxes together; the spans are relative and follow without being
// touched.
int16_t OffsetSpanRegion(SpanRegion* region, int32_t dx, int32_t dy) {
  if (!region) return TE_ERR_BAD_ARG;
  // Vertical moves are rounded to whole steps so that rows still line up with those of other
  // regions; dx is used as given.
  dy = RoundToNearestStep(dy, region->step);
  region->offsetX = WrapAdd(region->offsetX, dx);
  region->offsetY = WrapAdd(region->offsetY, dy);
  region->spanBox.x = WrapAdd(region->spanBox.x, dx);
  region->spanBox.y = WrapAdd(region->spanBox.y, dy);
  region->box.x = WrapAdd(region->box.x, dx);
  region->box.y = WrapAdd(region->box.y, dy);
  return TE_OK;
}

// Takes absolute coordinates and inserts in sorted order. Overlapping or touching spans are not
// merged, and y is stored as given, without rounding.
int16_t AddSpan(SpanRegion& region, int32_t x0, int32_t x1, int32_t y) {
  // An empty span counts as success; CombineSpanRegions relies on this when two spans start at the
  // same x.
  if (x0 >= x1) return TE_OK;
  // Checked before inserting, so Count() still fits its 16 bits afterwards.
  if (region.Count() >= kMaxSpans) return TE_ERR_MEMORY;
  if (region.Count() >= region.capacity)
    region.capacity = static_cast<int16_t>(std::min<int32_t>(kMaxSpans, region.capacity + 64));
  // The first span sets the box outright; merging it with the empty box at the origin would
  // stretch the area to 0, 0.
  if (region.spans.empty()) {
    region.spanBox = FromEdges(x0, y, x1, int64_t{y} + region.step);
  } else {
    const int64_t left = std::min<int64_t>(region.spanBox.x, x0);
    const int64_t top = std::min<int64_t>(region.spanBox.y, y);
    const int64_t right = std::max<int64_t>(Right(region.spanBox), x1);
    const int64_t bottom = std::max<int64_t>(Bottom(region.spanBox), int64_t{y} + region.step);
    region.spanBox = FromEdges(left, top, right, bottom);
  }
  const Span relative{WrapSub(x0, region.offsetX), WrapSub(x1, region.offsetX),
                      WrapSub(y, region.offsetY)};
  // Most spans arrive in order: the search starts from the end.
  auto after = [](const Span& added, const Span& span) {
    // Compares y first, then x0; for equal starts upper_bound puts the new span behind the one
    // already there.
    return added.y < span.y || (added.y == span.y && added.x0 < span.x0);
  };
  auto position = region.spans.end();
  if (!region.spans.empty() && after(relative, region.spans.back()))
    position = std::upper_bound(region.spans.begin(), region.spans.end(), relative, after);
  region.spans.insert(position, relative);
  return TE_OK;
}

int16_t IntersectSpanRegions(const SpanRegion* a, const SpanRegion* b, SpanRegion* destination) {
  return BuildInto(a, b, destination, [&](SpanRegion& result) -> int16_t {
    // Returning here still succeeds: the destination becomes an empty region with empty boxes.
    if (a->spans.empty() || b->spans.empty() || !Overlap(a->spanBox, b->spanBox)) return TE_OK;
    SpanCursor ca{*a}, cb{*b};
    while (ca.Valid() && cb.Valid()) {
      const Span sa = ca.Current(), sb = cb.Current();
      // The region whose row lies higher moves on until both cursors stand on the same row.
      if (sb.y > sa.y) {
        ca.Advance();
      } else if (sa.y > sb.y) {
        cb.Advance();
      } else if (sb.x0 >= sa.x1) {
        ca.Advance();
      } else if (sa.x0 < sb.x1) {
        if (const int16_t status =
                AddSpan(result, std::max(sa.x0, sb.x0), std::min(sa.x1, sb.x1), sa.y))
          return status;
        // The span ending first is used up, while the longer one may meet more. Spans 0..50 and
        // 30..80 give 30..50, then `a` advances and 80 stays open for its next span.
        if (sa.x1 < sb.x1)
          ca.Advance();
        else
          cb.Advance();
      } else {
        cb.Advance();
      }
    }
    // When there are spans, ApplyBoxRule keeps at most the bottom of this box and takes the other
    // edges from the spans.
    result.box =
        FromEdges(std::max(a->box.x, b->box.x), std::max(a->box.y, b->box.y),
                  std::min(Right(a->box), Right(b->box)), std::min(Bottom(a->box), Bottom(b->box)));
    if (!result.spans.empty()) ApplyBoxRule(result);
    return TE_OK;
  });
}

namespace {

Box UnionBox(const Box& a, const Box& b) {
  return FromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(Right(a), Right(b)),
                   std::max(Bottom(a), Bottom(b)));
}

int16_t AddRest(SpanRegion& result, SpanCursor& cursor) {
  for (; cursor.Valid(); cursor.Advance()) {
    const Span span = cursor.Current();
    if (const int16_t status = AddSpan(result, span.x0, span.x1, span.y)) return status;
  }
  return TE_OK;
}

// The cursor moves on before the result of the insertion is known; the caller stops on failure, so
// the lost place does not matter.
int16_t AddWhole(SpanRegion& result, SpanCursor& cursor) {
  const Span span = cursor.Current();
  cursor.Advance();
  return AddSpan(result, span.x0, span.x1, span.y);
}

}  // namespace

int16_t UnionSpanRegions(const SpanRegion* a, const SpanRegion* b, SpanRegion* destination) {
  return BuildInto(a, b, destination, [&](SpanRegion& result) -> int16_t {
    SpanCursor ca{*a}, cb{*b};
    while (ca.Valid() && cb.Valid()) {
      const Span sa = ca.Current(), sb = cb.Current();
      int16_t status = TE_OK;
      // The comparison is strict, so touching spans fall through to the merge: 0..10 and 10..20
      // become 0..20.
      if (sa.y < sb.y || (sa.y == sb.y && sa.x1 < sb.x0)) {
        status = AddWhole(result, ca);
      } else if (sb.y < sa.y || sb.x1 < sa.x0) {
        status = AddWhole(result, cb);
      } else {
        int32_t x0 = std::min(sa.x0, sb.x0), x1 = std::max(sa.x1, sb.x1);
        ca.Advance();
        cb.Advance();
        // Growth through one region can bring a span of the other into reach, hence the
        // repetition. With `a` 0..10, 18..30 and `b` 5..20, 25..40 the end goes from 20 to 30 to
        // 40, giving a single span 0..40.
        for (bool absorbed = true; absorbed;) {
          absorbed = false;
          while (ca.Valid() && ca.Current().y == sa.y && ca.Current().x0 <= x1) {
            x1 = std::max(x1, ca.Current().x1);
            ca.Advance();
            absorbed = true;
          }
          if (cb.Valid() && cb.Current().y == sa.y && cb.Current().x0 <= x1) {
            x1 = std::max(x1, cb.Current().x1);
            cb.Advance();
            absorbed = true;
          }
        }
        status = AddSpan(result, x0, x1, sa.y);
      }
      if (status) return status;
    }
    // One cursor has run out here, so at most one of these two calls adds anything.
    if (const int16_t status = AddRest(result, ca)) return status;
    if (const int16_t status = AddRest(result, cb)) return status;
    result.box = UnionBox(a->box, b->box);
    if (!result.spans.empty()) ApplyBoxRule(result);
    return TE_OK;
  });
}

int16_t SubtractSpanRegions(const SpanRegion* a, const SpanRegion* b, SpanRegion* destination) {
  return BuildInto(a, b, destination, [&](SpanRegion& result) -> int16_t {
    // Kept across the spans of `a`: both lists are sorted, so spans of `b` already passed cannot
    // matter again.
    SpanCursor cb{*b};
    for (SpanCursor ca{*a}; ca.Valid(); ca.Advance()) {
      const Span sa = ca.Current();
      while (cb.Valid() && cb.Current().y < sa.y) cb.Advance();
      while (cb.Valid() && cb.Current().y == sa.y && cb.Current().x1 <= sa.x0) cb.Advance();
      // Left end of what is still uncovered. For 0..100 less 20..30 and 60..120, 0..20 is added,
      // start becomes 30, 30..60 is added and the rest is covered.
      int32_t start = sa.x0;
      bool covered = false;
      while (cb.Valid() && cb.Current().y == sa.y && cb.Current().x0 < sa.x1) {
        const Span sb = cb.Current();
        if (sb.x0 > start) {
          if (const int16_t status = AddSpan(result, start, sb.x0, sa.y)) return status;
        }
        if (sb.x1 < sa.x1) {
          start = sb.x1;
          cb.Advance();
        } else {
          // The span of `b` is not advanced, as it may reach into the next span of `a` on this
          // row.
          covered = true;
          break;
        }
      }
      if (!covered) {
        if (const int16_t status = AddSpan(result, start, sa.x1, sa.y)) return status;
      }
    }
    result.box = a->box;
    if (!result.spans.empty()) ApplyBoxRule(result);
    return TE_OK;
  });
}

// Keeps what lies in exactly one of the two regions: 0..50 and 30..80 on one row give 0..30 and
// 50..80.
int16_t CombineSpanRegions(const SpanRegion* a, const SpanRegion* b, SpanRegion* destination) {
  return BuildInto(a, b, destination, [&](SpanRegion& result) -> int16_t {
    // Working copies: the pieces left of the current spans once their starts have been used.
    SpanCursor ca{*a}, cb{*b};
    Span wa{}, wb{};
    auto loadA = [&] {
      if (ca.Valid()) wa = ca.Current();
    };
    auto loadB = [&] {
      if (cb.Valid()) wb = cb.Current();
    };
    loadA();
    loadB();
    auto add = [&](int32_t x0, int32_t x1, int32_t y) { return AddSpan(result, x0, x1, y); };
    while (ca.Valid() && cb.Valid()) {
      int16_t status = TE_OK;
      // Spans that only touch share no area, so each is added whole and they stay two spans.
      if (wa.y < wb.y || (wa.y == wb.y && wa.x1 <= wb.x0)) {
        status = add(wa.x0, wa.x1, wa.y);
        ca.Advance();
        loadA();
      } else if (wb.y < wa.y || wb.x1 <= wa.x0) {
        status = add(wb.x0, wb.x1, wb.y);
        cb.Advance();
        loadB();
      } else {
        const int32_t row = wa.y;
        // The stretch between the two starts belongs to one span alone. After it both are treated
        // as starting at the same x, which holds at each turn of the loop below.
        status = add(std::min(wa.x0, wb.x0), std::max(wa.x0, wb.x0), row);
        while (!status) {
          if (wa.x1 == wb.x1) {
            ca.Advance();
            loadA();
            cb.Advance();
            loadB();
            break;
          }
          const bool aShort = wa.x1 < wb.x1;
          SpanCursor& shortCursor = aShort ? ca : cb;
          Span& shortSpan = aShort ? wa : wb;
          Span& longSpan = aShort ? wb : wa;
          SpanCursor& longCursor = aShort ? cb : ca;
          // From here the longer span lies alone until the shorter side's next span begins or the
          // longer one ends.
          const int32_t pieceStart = shortSpan.x1;
          shortCursor.Advance();
          if (shortCursor.Valid()) shortSpan = shortCursor.Current();
          if (shortCursor.Valid() && shortSpan.y == row && shortSpan.x0 <= longSpan.x1) {
            status = add(pieceStart, shortSpan.x0, row);
            // The longer span is cut to the new common start, and the loop compares the ends
            // again.
            longSpan.x0 = shortSpan.x0;
            // The next span starts exactly where the longer one ends: nothing is shared, so it
            // stays whole for the outer loop.
            if (longSpan.x0 >= longSpan.x1) {
              longCursor.Advance();
              if (longCursor.Valid()) longSpan = longCursor.Current();
              break;
            }
            continue;
          }
          status = add(pieceStart, longSpan.x1, row);
          longCursor.Advance();
          if (longCursor.Valid()) longSpan = longCursor.Current();
          break;
        }
      }
      if (status) return status;
    }
    while (ca.Valid()) {
      if (const int16_t status = add(wa.x0, wa.x1, wa.y)) return status;
      ca.Advance();
      loadA();
    }
    while (cb.Valid()) {
      if (const int16_t status = add(wb.x0, wb.x1, wb.y)) return status;
      cb.Advance();
      loadB();
    }
    result.box = UnionBox(a->box, b->box);
    if (!result.spans.empty()) ApplyBoxRule(result);
    return TE_OK;
  });
}

// Looks for a place where each row the line needs has `slot.width` free at the same x, trying
// lower positions in steps of `advance`. An advance of 0 tries the top of the region alone,
// whatever y is.
Box FindLineSlot(Box slot, const SpanRegion* region, int32_t y, int32_t x, int32_t advance) {
  auto fail = [&] {
    slot.width = slot.height = 0;
    return slot;
  };
  // A negative advance would never end the search.
  if (!region || advance < 0 || region->spans.empty()) return fail();
  const auto& spans = region->spans;
  const int64_t step = region->step;
  const int64_t width = slot.width, height = slot.height;
  // The span box is absolute, the spans are relative, so the search converts its bounds once here.
  const int64_t top = int64_t{region->spanBox.y} - region->offsetY;
  const int64_t left = int64_t{region->spanBox.x} - region->offsetX;
  int64_t cy = int64_t{y} - region->offsetY;
  int64_t cx = int64_t{x} - region->offsetX;
  if (advance != 0) {
    // Whole advances keep y on the caller's line positions: from 35 with a top of 100 and an
    // advance of 20, four steps lead to 115. Lower down, x restarts at the left edge.
    if (cy < top) cy += CeilDiv(top - cy, advance) * advance, cx = left;
  } else {
    cy = top;
  }
  size_t i = 0;
  int64_t limit = 0;
  for (;;) {
    // Step 2: the span whose row holds y.
    if (i >= spans.size()) return fail();
    const Span& s = spans[i];
    if (s.y + step <= cy) {
      ++i;
      continue;
    }
    if (s.y > cy) {
      if (advance == 0) return fail();
      cy += advance;
      cx = left;
      continue;
    }
    if (std::max<int64_t>(cx, s.x0) + width > s.x1) {
      ++i;
      continue;
    }
    cx = std::max<int64_t>(cx, s.x0);
    limit = s.x1;
    // Step 4: the rows below must hold the line as well.
    int64_t row = int64_t{s.y} + step;
    size_t k = i + 1;
    // RESTART_HERE tries the same span with a larger x, RESTART_AT_K goes on below a gap in the
    // rows, and NEXT_ROW_DOWN moves y by one advance.
    enum { FOUND, RESTART_HERE, RESTART_AT_K, NEXT_ROW_DOWN } outcome = FOUND;
    for (;;) {
      if (k >= spans.size()) return fail();
      while (k < spans.size() && spans[k].y < row) ++k;
      if (k >= spans.size()) return fail();
      if (spans[k].y != row) {
        outcome = RESTART_AT_K;
        break;
      }
      while (k < spans.size() && spans[k].y == row && spans[k].x1 <= cx) ++k;
      if (k >= spans.size() || spans[k].y != row) {
        outcome = NEXT_ROW_DOWN;
        break;
      }
      // The lower row begins further right. The first row has to be tested again from there, since
      // it may no longer be wide enough.
      if (spans[k].x0 > cx) {
        cx = spans[k].x0;
        outcome = RESTART_HERE;
        break;
      }
      if (cx + width > spans[k].x1) {
        size_t m = k + 1;
        while (m < spans.size() && spans[m].y == row &&
               std::max<int64_t>(spans[m].x0, cx) + width > spans[m].x1)
          ++m;
        if (m >= spans.size() || spans[m].y != row) {
          outcome = NEXT_ROW_DOWN;
          break;
        }
        if (spans[m].x0 > cx) {
          cx = spans[m].x0;
          outcome = RESTART_HERE;
          break;
        }
        // Only overlapping spans, as a damaged stream may hold, start at or before x: moving x
        // back to that start would search the same place again without end. The span holds the
        // line where it stands.
        k = m;
      }
      // The usable right end is the smallest one among the rows tested.
      limit = std::min<int64_t>(limit, spans[k].x1);
      // With a step of 10, a line of height 35 placed at a row's top 0 also tests the rows at 10,
      // 20 and 30, and stops as 40 reaches past 35.
      if (row + step >= cy + height) break;
      row += step;
    }
    if (outcome == FOUND) break;
    if (outcome == RESTART_AT_K) {
      i = k;
    } else if (outcome == NEXT_ROW_DOWN) {
      if (advance == 0) return fail();
      cy += advance;
      cx = left;
      ++i;
    }
  }
  slot.x = Saturate<int32_t>(cx + region->offsetX);
  slot.y = Saturate<int32_t>(cy + region->offsetY);
  // Reports the full width free at this x, which is at least the width asked for; the height stays
  // as passed in.
  slot.width = Saturate<int32_t>(limit - cx);
  return slot;
}

}  // namespace crv
