/*
 * Traces the outlines of coloured areas in a strip bitmap and reports each to a callback. Init
 * cuts the rectangle to the image and opens the shared pixel access, which Done closes again.
 * ScanRect looks for unvisited area pixels row by row; TraceArea then follows the boundary, calls
 * back, looks inside for further areas and marks what it covered. TraceFrom instead searches
 * outward from a point and reports one outline. The walks take the colour to follow from
 * areaColor_, and a failed pixel or mask access sets failed_, which ends the loops and turns the
 * result into -1.
 */
#include "image/contour_tracer.h"

#include <algorithm>
#include <utility>

#include "raster/shape_filling.h"

namespace crv {
namespace {

// The one image and mask the tracer reads, between Open and Close.
struct VbmPixelAccess {
  bool open = false;
  // Borrowed, so the image has to outlive the open state; the mask is owned here and goes when the
  // state is reset.
  const Vbm* image = nullptr;
  HVBM mask;
};

VbmPixelAccess& Access() {
  static VbmPixelAccess access;
  return access;
}

// Lies outside the bit values 0 and 1, so callers can tell a failed mask access from either of
// them.
constexpr uint16_t kAccessFailed = 0xFFFF;

// Steps of one boundary walk before it is taken as lost: every pixel of the rectangle from every
// direction is more than any outline needs.
int64_t StepBudget(const LongRect& rect) {
  // The rectangle grown by one pixel on each side, times eight directions, in 64 bits against
  // overflow. For 0..9 in both axes this is 12 * 12 * 8 = 1152 steps.
  return (int64_t{rect.right} - rect.left + 3) * (int64_t{rect.bottom} - rect.top + 3) * 8;
}

// The second addition handles negative input, since % keeps the sign: -2 % 8 is -2, which becomes
// 6.
int Wrap(int direction) { return ((direction % 8) + 8) % 8; }

ColorRecord RecordOf(uint32_t color) {
  return RgbRecord(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                   static_cast<uint8_t>(color >> 16));
}

int Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

bool OpenVbmPixelAccess(const Vbm* image, int32_t maskWidth, int32_t maskHeight) {
  VbmPixelAccess& access = Access();
  if (access.open || !image) return false;
  if (maskWidth != 0 && maskHeight != 0) {
    access.mask = CreateVbm(maskWidth, maskHeight, 1, 1, image->info.allocFlags);
    if (!access.mask) return false;
    // Sets every mask bit, and a set bit means not yet visited; Mark clears it.
    FillVbmStrips(access.mask.get(), 255);
  }
  access.image = image;
  access.open = true;
  return true;
}

void CloseVbmPixelAccess(const Vbm* image) {
  VbmPixelAccess& access = Access();
  // A caller that names another image than the open one changes nothing, so it cannot close a
  // trace it does not own.
  if (!access.open || access.image != image) return;
  access = {};
}

int32_t ReadAccessPixel(int32_t x, int32_t y) {
  const VbmPixelAccess& access = Access();
  return access.open ? GetVbmPixel(access.image, x, y) : -1;
}

uint16_t ReadAccessMask(int32_t x, int32_t y) {
  VbmPixelAccess& access = Access();
  Vbm* mask = access.mask.get();
  if (!access.open || !mask || x < 0 || y < 0 || x >= mask->info.width || y >= mask->info.height)
    return kAccessFailed;
  return static_cast<uint16_t>(ReadVbmPixelRaw(mask->pixels, mask->Row(y), static_cast<size_t>(x)));
}

uint16_t WriteAccessMask(int32_t x, int32_t y, uint16_t bit) {
  VbmPixelAccess& access = Access();
  Vbm* mask = access.mask.get();
  if (!access.open || !mask || x < 0 || y < 0 || x >= mask->info.width || y >= mask->info.height)
    return kAccessFailed;
  WriteVbmPixelRaw(mask->pixels, mask->Row(y), static_cast<size_t>(x), bit & 1u);
  return bit & 1u;
}

bool CContourTracer::Init(const Vbm* image, ContourCallback callback, const ColorRecord& areaColor,
                          const ColorRecord& backgroundColor, const LongRect& rect, int16_t step,
                          bool clockwise, bool useMask) {
  // Has to come before image_ is replaced: closing works only with the image the access was opened
  // for, and while that stays open a new opening is refused.
  Done();
  image_ = image;
  callback_ = std::move(callback);
  areaColor_ = GetColorRef(areaColor) & 0xFFFFFF;
  backgroundColor_ = GetColorRef(backgroundColor) & 0xFFFFFF;
  useMask_ = useMask;
  // The mask needs gapless outlines, so it forces the exact walk; a negative step also counts as
  // exact.
  step_ = useMask ? int16_t{0} : std::max<int16_t>(step, 0);
  clockwise_ = clockwise;
  directions_ = clockwise ? &kClockwiseDirections : &kCounterClockwiseDirections;
  failed_ = false;
  goOn_ = false;
  // Only what lies on the image is traced.
  rect_ = {0, 0, -1, -1};
  if (image)
    rect_ = {std::max(rect.left, 0), std::max(rect.top, 0),
             std::min(rect.right, image->info.width - 1),
             std::min(rect.bottom, image->info.height - 1)};
  if (rect_.right < rect_.left || rect_.bottom < rect_.top) return false;
  const int32_t maskWidth = useMask ? rect_.right - rect_.left + 1 : 0;
  const int32_t maskHeight = useMask ? rect_.bottom - rect_.top + 1 : 0;
  open_ = OpenVbmPixelAccess(image, maskWidth, maskHeight);
  return open_;
}

void CContourTracer::Done() {
  if (open_) CloseVbmPixelAccess(image_);
  open_ = false;
}

bool CContourTracer::Inside(int32_t x, int32_t y) const {
  return x >= rect_.left && x <= rect_.right && y >= rect_.top && y <= rect_.bottom;
}

uint32_t CContourTracer::Color(int32_t x, int32_t y) {
  // The surroundings read as background, so an area that touches the rectangle's edge still has a
  // boundary there and the walks need no edge tests of their own.
  if (!Inside(x, y)) return backgroundColor_;
  const int32_t color = open_ ? ReadAccessPixel(x, y) : -1;
  if (color < 0) {
    failed_ = true;
    goOn_ = false;
    return backgroundColor_;
  }
  return static_cast<uint32_t>(color) & 0xFFFFFF;
}

bool CContourTracer::Unvisited(int32_t x, int32_t y) {
  if (!Inside(x, y)) return false;
  // Without a mask every pixel inside counts as unvisited, however often it has been traced.
  if (!useMask_) return true;
  const uint16_t bit = ReadAccessMask(x - rect_.left, y - rect_.top);
  if (bit > 1) {
    failed_ = true;
    goOn_ = false;
    return false;
  }
  return bit == 1;
}

bool CContourTracer::Marked(int32_t x, int32_t y) {
  // Not just the opposite of Unvisited: a pixel outside the rectangle is neither unvisited nor
  // marked, so neighbour tests still judge it by its background colour.
  return useMask_ && Inside(x, y) && !Unvisited(x, y);
}

void CContourTracer::Mark(int32_t x, int32_t y) {
  if (!useMask_ || !Inside(x, y)) return;
  if (WriteAccessMask(x - rect_.left, y - rect_.top, 0) == kAccessFailed) {
    failed_ = true;
    goOn_ = false;
  }
}

LongPoint CContourTracer::Step(LongPoint p, int direction) const {
  const LongPoint& d = (*directions_)[static_cast<size_t>(Wrap(direction))];
  return {p.x + d.x, p.y + d.y};
}

// The background is 4-connected, every other colour 8-connected; a neighbour already done
// counts as not of the colour.
bool CContourTracer::Isolated(int32_t x, int32_t y, uint32_t color) {
  const bool axesOnly = color == backgroundColor_;
  for (int d = 0; d < 8; ++d) {
    const LongPoint& step = kClockwiseDirections[static_cast<size_t>(d)];
    if (axesOnly && step.x != 0 && step.y != 0) continue;
    const int32_t nx = x + step.x, ny = y + step.y;
    if (Marked(nx, ny)) continue;
    if (Color(nx, ny) == color) return false;
  }
  return true;
}

bool CContourTracer::HasNeighbourOf(int32_t x, int32_t y, uint32_t color) {
  for (const LongPoint& step : kClockwiseDirections)
    if (Color(x + step.x, y + step.y) == color) return true;
  return false;
}

bool CContourTracer::AllNeighboursHave(int32_t x, int32_t y, uint32_t color) {
  for (const LongPoint& step : kClockwiseDirections) {
    const int32_t nx = x + step.x, ny = y + step.y;
    if (Marked(nx, ny)) continue;
    if (Color(nx, ny) != color) return false;
  }
  return true;
}

// Each step tries the eight neighbours from `direction` on and takes the first of the area colour.
// Reaching the start is not enough to stop, because a one-pixel-wide bridge there is crossed more
// than once; the walk ends when it would leave the start the first way again. A 2x2 square entered
// at its top left with direction 7 goes right, down, left, up in the clockwise table, then finds
// right again and stops.
void CContourTracer::FollowBoundary(LongPoint start, int direction, PointArray& outline) {
  if (!AppendPointMerged(outline, start)) return;
  LongPoint current = start;
  int first = -1;
  for (int64_t budget = StepBudget(rect_); budget > 0 && !failed_; --budget) {
    int found = -1;
    for (int i = 0; i < 8 && found < 0; ++i) {
      const LongPoint next = Step(current, direction + i);
      if (Color(next.x, next.y) == areaColor_) found = Wrap(direction + i);
    }
    // A single pixel, or back at the start going the first way again.
    if (found < 0 || (current == start && found == first)) return;
    if (first < 0) first = found;
    current = Step(current, found);
    if (!AppendPointMerged(outline, current)) return;
    // Turns the search back by a quarter turn, which keeps it hugging the edge. After a move right
    // (3, clockwise) it looks up (1) first, then up right (2), and only then straight on.
    direction = found - 2;
  }
}

// Like the exact walk, but it may jump over gaps of other colours: besides the next pixel it tries
// pixels further ahead and to the side. It closes by comparing the direction of arrival at the
// start with the first direction, not the direction of departure.
void CContourTracer::FollowCoarseBoundary(LongPoint start, int direction, PointArray& outline) {
  if (!AppendPointMerged(outline, start)) return;
  const int s = step_;
  const int slack = s == 2 ? 2 : 1;
  const LongRect grown{rect_.left - s, rect_.top - s, rect_.right + s, rect_.bottom + s};
  LongPoint current = start;
  int first = -1;
  size_t points = 1;
  for (int64_t budget = StepBudget(rect_); budget > 0 && !failed_; --budget) {
    int found = -1;
    LongPoint next{};
    bool stretched = false;
    for (int i = 0; i < 8 && found < 0; ++i) {
      const int b = Wrap(direction + i);
      const LongPoint along = (*directions_)[static_cast<size_t>(b)];
      const LongPoint across = (*directions_)[static_cast<size_t>(Wrap(b + 1))];
      for (int j = 0; j <= s && found < 0; ++j) {
        // Limits j + k to the step, so the reach ahead shrinks as the sideways shift grows. With
        // step 2 a diagonal looks at most two pixels straight ahead instead of three.
        const int kEnd = s - j - (s == 2 && j == 0 && b % 2 == 0 ? 1 : 0);
        for (int k = 0; k <= kEnd && found < 0; ++k) {
          const LongPoint candidate{current.x + along.x + j * across.x + k * along.x,
                                    current.y + along.y + j * across.y + k * along.y};
          if (Color(candidate.x, candidate.y) == areaColor_) {
            found = b;
            next = candidate;
            stretched = k > 0;
          }
        }
      }
    }
    if (found < 0) return;
    if (first < 0) first = found;
    current = next;
    if (!AppendPointMerged(outline, current)) return;
    ++points;
    // The smaller way round between the two directions: for 7 and 0 the differences are 7 and 1,
    // so the turn is 1.
    const int turn = std::min(Wrap(found - first), Wrap(first - found));
    if (current == start && turn <= slack) return;
    if (points > 4 && (current.x < grown.left || current.x > grown.right || current.y < grown.top ||
                       current.y > grown.bottom))
      return;
    // After a diagonal move that jumped ahead, the search starts one direction further back than
    // the usual quarter turn.
    direction = found - (found % 2 == 0 && stretched ? 3 : 2);
  }
}

void CContourTracer::Follow(LongPoint start, int direction, PointArray& outline) {
  if (step_ > 0 && !useMask_)
    FollowCoarseBoundary(start, direction, outline);
  else
    FollowBoundary(start, direction, outline);
}

std::vector<CContourTracer::Span> CContourTracer::SpansOf(std::span<const LongPoint> outline) {
  std::vector<Span> spans;
  (void)FillPolygonSpans(
      [&](const LongRect& r) {
        // A rectangle may cover several rows, while the walks inside take one row per span: {2, 5,
        // 8, 6} becomes rows 5 and 6, each from 2 to 8.
        for (int32_t y = r.top; y <= r.bottom; ++y) spans.push_back({y, r.left, r.right});
        return true;
      },
      {.winding = false, .halfOpen = false}, outline);
  // LookInside takes its reference colour from the pixels on the left, so the order must not
  // depend on how the filler delivers its rectangles.
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; });
  return spans;
}

// Outline points may be far apart, so each edge is stepped through pixel by pixel, including the
// closing one from the last point to the first. A single point is its own successor and is marked
// once.
void CContourTracer::MarkOutline(std::span<const LongPoint> outline) {
  for (size_t i = 0; i < outline.size(); ++i) {
    LongPoint p = outline[i];
    const LongPoint& to = outline[(i + 1) % outline.size()];
    Mark(p.x, p.y);
    while (p != to) {
      p.x += Sign(int64_t{to.x} - p.x);
      p.y += Sign(int64_t{to.y} - p.y);
      Mark(p.x, p.y);
    }
  }
}

void CContourTracer::TraceArea(LongPoint start, int direction, int depth) {
  PointArray outline;
  Follow(start, direction, outline);
  if (failed_) return;
  const std::span<const LongPoint> points(outline.data(), outline.size());
  if (!points.empty()) {
    const ColorRecord color = RecordOf(areaColor_);
    goOn_ = callback_ && callback_(points, color, color);
  }
  if (!useMask_ || points.empty()) return;
  const std::vector<Span> spans = SpansOf(points);
  // The outline is marked before the look inside, so that the boundary counts as visited there.
  // The interior is marked only afterwards, because LookInside skips marked pixels; without that
  // final marking the outer scan would trace the same area again.
  MarkOutline(points);
  if (goOn_) LookInside(spans, depth);
  for (const Span& span : spans)
    for (int32_t x = span.left; x <= span.right; ++x) Mark(x, span.y);
}

// Walks the interior left to right with a reference colour and traces what differs from it: the
// area of the reference colour around another colour, and areas seen across background. The
// first pixel of a walk, the pixel after a visited one and the pixel after a change take their own
// colour as the reference; an isolated one leaves that to the next.
void CContourTracer::LookInside(const std::vector<Span>& spans, int depth) {
  const uint32_t outer = areaColor_;
  bool named = false;
  // The colour to follow is passed through areaColor_, so it is swapped for the nested trace and
  // put back afterwards.
  const auto traceInner = [&](LongPoint start, int direction, uint32_t color) {
    if (depth >= kMaxInnerTraceDepth) return;
    areaColor_ = color;
    TraceArea(start, direction, depth + 1);
    areaColor_ = outer;
  };
  for (const Span& span : spans) {
    bool reset = true;
    uint32_t reference = 0;
    for (int32_t x = span.left; x <= span.right && goOn_ && !failed_; ++x) {
      if (!Unvisited(x, span.y)) {
        reset = true;
        continue;
      }
      const uint32_t color = Color(x, span.y);
      if (!named) {
        // The first colour inside the area, announced once; the answer does not count.
        named = true;
        if (callback_) (void)callback_({}, ColorRecord{}, RecordOf(color));
      }
      if (reset) {
        reference = color;
        reset = Isolated(x, span.y, color);
        continue;
      }
      if (color == reference) continue;
      if (reference != backgroundColor_) {
        // Here x - 1 surely has the reference colour: it either set the reference or matched it.
        // The walk starts there and follows the reference area along its border with the other
        // colour. A lone differing pixel surrounded by the reference is passed over.
        if (!AllNeighboursHave(x, span.y, reference)) traceInner({x - 1, span.y}, 3, reference);
      } else if (!Isolated(x, span.y, color)) {
        // Across background the new colour itself is the area, so its own pixel is the start.
        traceInner({x, span.y}, 7, color);
      }
      reset = true;
    }
  }
}

int16_t CContourTracer::ScanRect() {
  goOn_ = true;
  for (int32_t y = rect_.top; y <= rect_.bottom && goOn_ && !failed_; ++y)
    for (int32_t x = rect_.left; x <= rect_.right && goOn_ && !failed_; ++x) {
      if (!Unvisited(x, y)) continue;
      const uint32_t color = Color(x, y);
      if (color == backgroundColor_ || Isolated(x, y, color)) continue;
      areaColor_ = color;
      // Direction 7 is left in the clockwise table and up in the other. The scan has already
      // passed both neighbours, so the search begins outside the area.
      TraceArea({x, y}, 7, 0);
    }
  // An empty rectangle never enters the loops, so without this a failed Init would be reported as
  // success.
  if (!open_) failed_ = true;
  return Result();
}

// Rings of growing radius around the point, each walked from its top left corner along
// directions 3, 5, 7 and 1, for the nearest pixel of another colour on the edge of its area.
bool CContourTracer::FindNearest(LongPoint point, LongPoint& found, int& direction) {
  for (int64_t r = 1; !failed_; ++r) {
    const auto radius = static_cast<int32_t>(r);
    // Both tables begin with (-1, -1), so scaling this step by the radius gives the ring's top
    // left corner in either sense. Four sides of 2 * radius steps then close the ring; radius 1
    // visits 8 pixels.
    LongPoint p = Step(point, 0);
    p = {point.x + (p.x - point.x) * radius, point.y + (p.y - point.y) * radius};
    for (int side = 0; side < 4; ++side) {
      const int along = 2 * side + 3;
      for (int32_t i = 0; i < 2 * radius; ++i) {
        p = Step(p, along);
        const uint32_t color = Color(p.x, p.y);
        // A pixel whose neighbours all share its colour lies within its area, not on the edge, and
        // is passed over.
        if (color != areaColor_ && !AllNeighboursHave(p.x, p.y, color)) {
          found = p;
          // Points outward from the ring: in the clockwise table the top side gives 1 (up), the
          // right side 3 (right).
          direction = Wrap(2 * side + 1);
          return true;
        }
      }
    }
    // Gives up once the ring encloses the whole rectangle. For a point at 5 in 0..9 on both axes
    // that is after radius 5.
    if (int64_t{point.x} - r <= rect_.left && int64_t{point.x} + r >= rect_.right &&
        int64_t{point.y} - r <= rect_.top && int64_t{point.y} + r >= rect_.bottom)
      return false;
  }
  return false;
}

int16_t CContourTracer::TraceFrom(const LongPoint& point) {
  goOn_ = true;
  if (!open_) return -1;
  areaColor_ = Color(point.x, point.y);
  // A point on a lone speck is treated as if it lay on background, so the nearest area is traced
  // instead of the speck.
  if (areaColor_ != backgroundColor_ && Isolated(point.x, point.y, areaColor_))
    areaColor_ = backgroundColor_;
  LongPoint found{};
  int direction = 0;
  if (!FindNearest(point, found, direction)) return -1;
  // Adding 4 reverses the outward direction, so the start lies one pixel back inward, while the
  // search still looks outward first. On the top side of a clockwise ring, 1 becomes 5, one row
  // down.
  LongPoint start = Step(found, direction + 4);
  if (areaColor_ == backgroundColor_) {
    // From the background the nearest area is traced, from its pixel, looking back at the point.
    start = found;
    areaColor_ = Color(found.x, found.y);
    direction = Wrap(direction + 4);
  }
  PointArray outline;
  Follow(start, direction, outline);
  if (failed_) return -1;
  colorA_ = RecordOf(areaColor_);
  // Stays equal to colorA_ when the interior holds no second colour.
  colorB_ = colorA_;
  const std::span<const LongPoint> points(outline.data(), outline.size());
  bool inner = false;
  for (const Span& span : SpansOf(points)) {
    for (int32_t x = span.left; x <= span.right && !inner; ++x) {
      const uint32_t color = Color(x, span.y);
      // Only a colour with at least one neighbour of its own counts; single specks inside do not
      // set colorB_.
      if (color != areaColor_ && HasNeighbourOf(x, span.y, color)) {
        colorB_ = RecordOf(color);
        inner = true;
      }
    }
    if (inner) break;
  }
  if (failed_) return -1;
  // Without a callback goOn_ becomes false, so the result is 0, the same as when a callback stops
  // the trace.
  goOn_ = callback_ && callback_(points, colorA_, colorB_);
  return Result();
}

}  // namespace crv
