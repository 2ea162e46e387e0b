#include "render/clip/scan_output.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "base/arithmetic.h"
#include "geometry/simplify.h"

namespace crv {
namespace {

int32_t Sign(int64_t v) { return (v > 0) - (v < 0); }

// The two ends of an extent in one key.
uint64_t ExtentKey(int32_t low, int32_t high) {
  return uint64_t{static_cast<uint32_t>(low)} << 32 | static_cast<uint32_t>(high);
}

// The same pixel or one of its eight neighbours, the coordinates wrapping.
[[gnu::always_inline]] inline bool IsBeside(LongPoint a, LongPoint b) {
  return static_cast<uint32_t>(b.x) - static_cast<uint32_t>(a.x) + 1 <= 2 &&
         static_cast<uint32_t>(b.y) - static_cast<uint32_t>(a.y) + 1 <= 2;
}

bool AreNeighbours(LongPoint a, LongPoint b) {
  return std::llabs(int64_t{a.x} - b.x) <= 1 && std::llabs(int64_t{a.y} - b.y) <= 1;
}

}  // namespace

void CScanOutput::AddRun(LongPoint first, LongPoint last, LongPoint step) {
  // A run can continue the last record only from a pixel beside its end, as the steps are of one
  // pixel (the end wraps as they are added); most runs of a scan start far from it.
  if (held_ > 0 && IsBeside(records_[held_ - 1].last, first)) {
    Record& back = records_[held_ - 1];
    LongPoint saved = savedStep_, run = step;
    // A zero step takes the other's, or both the direction from the last record to this run.
    if (saved == LongPoint{} && run == LongPoint{}) {
      saved = run = {Sign(int64_t{first.x} - back.last.x), Sign(int64_t{first.y} - back.last.y)};
    } else if (saved == LongPoint{}) {
      saved = run;
    } else if (run == LongPoint{}) {
      run = saved;
    }
    const bool diagonal = saved.x != 0 && saved.y != 0;
    const LongPoint next{WrapAdd(back.last.x, saved.x), WrapAdd(back.last.y, saved.y)};
    if ((!diagonal || settings_.mode == ScanOutputMode::Polylines) && next == first &&
        run == saved) {
      back.last = last;
      savedStep_ = saved;
      return;
    }
  }
  if (count_ >= kMaxRecords) FlushOutput();
  records_[held_++] = {first, last};
  ++count_;
  savedStep_ = first == last ? LongPoint{} : step;
}

void CScanOutput::FlushOutput() {
  if (settings_.mode == ScanOutputMode::Polylines) {
    FlushPolylines();
  } else {
    FlushRectangles();
  }
  held_ = 0;
  count_ = 0;
}

void CScanOutput::AddRunsOnLines(std::span<const LineRun> runs, int32_t firstLine,
                                 int32_t lineCount, int along, bool alternate) {
  assert(settings_.mode != ScanOutputMode::Polylines);
  if (runs.empty() || lineCount <= 0) return;
  // Line by line, each run would be a record of its own: runs of two pixels or more on
  // different lines never join. A flush every kMaxRecords records cuts the rectangles that
  // grow over the lines, so the records are counted one by one, and between two flushes a
  // run's lines are one record: the rectangle it would have grown into.
  const int64_t k = int64_t(runs.size());
  const int64_t total = k * lineCount;
  const auto direction = [&](int64_t line) { return alternate && (line & 1) ? -along : along; };
  // Where run j comes among the records of the line.
  const auto position = [&](int64_t line, int64_t j) {
    return direction(line) > 0 ? j : k - 1 - j;
  };
  const auto point = [&](int32_t u, int64_t line) {
    const int32_t v = int32_t(firstLine + line);
    return settings_.columns ? LongPoint{v, u} : LongPoint{u, v};
  };
  for (int64_t done = 0; done < total;) {
    if (count_ >= kMaxRecords) FlushOutput();
    const int64_t end = std::min<int64_t>(total, done + int64_t(kMaxRecords - count_));
    const int64_t firstPart = done / k, lastPart = (end - 1) / k;
    for (int64_t j = 0; j < k; ++j) {
      const int64_t from = firstPart + (firstPart * k + position(firstPart, j) < done ? 1 : 0);
      const int64_t to = lastPart - (lastPart * k + position(lastPart, j) >= end ? 1 : 0);
      if (from <= to)
        records_[held_++] = {point(runs[size_t(j)].first, from), point(runs[size_t(j)].last, to)};
    }
    count_ += size_t(end - done);
    done = end;
  }
  const int step = direction(lineCount - 1);
  savedStep_ = settings_.columns ? LongPoint{0, step} : LongPoint{step, 0};
}

void CScanOutput::FlushPolylines() {
  std::vector<LongPoint> line;
  for (size_t i = 0; i < held_;) {
    line.clear();
    size_t j = i;
    line.push_back(records_[j].first);
    line.push_back(records_[j].last);
    while (j + 1 < held_ && AreNeighbours(records_[j].last, records_[j + 1].first)) {
      ++j;
      line.push_back(records_[j].first);
      line.push_back(records_[j].last);
    }
    const Record& end = records_[j];
    if (settings_.deviceKind == 1) {
      // A display leaves out the last pixel of a line: reach one further.
      LongPoint& tip = line.back();
      if (end.first == end.last) {
        tip.x = WrapAdd(tip.x, 1);
      } else {
        tip.x = WrapAdd(tip.x, Sign(int64_t{end.last.x} - end.first.x));
        tip.y = WrapAdd(tip.y, Sign(int64_t{end.last.y} - end.first.y));
      }
    } else if (settings_.deviceKind == 0 && line.size() > 2 && (settings_.drawingFlags & 16) &&
               (settings_.drawingFlags & (1 | 4))) {
      // A pen plotter draws the traced staircase as straight strokes.
      line.resize(SimplifyPoints(line, SimplifyMode::Steps, 1));
      line.resize(SimplifyPoints(line, SimplifyMode::Points, 1));
    }
    (void)sink_.OutputPolyline(line, false);
    i = j + 1;
  }
}

namespace {

// The rectangle a record covers.
[[gnu::always_inline]] inline LongRect RectOf(LongPoint first, LongPoint last) {
  return {std::min(first.x, last.x), std::min(first.y, last.y), std::max(first.x, last.x),
          std::max(first.y, last.y)};
}

// Whether rectangle `p` goes to the output before `q`: by first line, then by place along it
// (transposed for columns), then in the order they were opened (`*Opener`, never equal).
[[gnu::always_inline]] inline bool LeavesBefore(const LongRect& p, size_t pOpener,
                                                const LongRect& q, size_t qOpener, bool columns) {
  if (columns) {
    if (p.left != q.left) return p.left < q.left;
    if (p.top != q.top) return p.top < q.top;
  } else {
    if (p.top != q.top) return p.top < q.top;
    if (p.left != q.left) return p.left < q.left;
  }
  return pOpener < qOpener;
}

}  // namespace

void CScanOutput::FlushRectangles() {
  openCount_ = 0;
  const bool merged = settings_.columns ? MergeInLineOrder<true>() || MergeForward<true>()
                                        : MergeInLineOrder<false>() || MergeForward<false>();
  if (!merged) {
    openCount_ = 0;
    MergeByExtent();
  }
  const OpenRect* const end = open_ + openCount_;
  if (settings_.mode != ScanOutputMode::Polygons) {
    for (const OpenRect* o = open_; o != end; ++o) SendRectangle(o->rect);
    return;
  }
  // Each rectangle grows the outlines, its own last line the limit.
  CSpanChainList* const chains = settings_.spanChains;
  if (!chains) return;
  for (const OpenRect* o = open_; o != end; ++o)
    (void)chains->AddSpan(o->rect, settings_.columns ? o->rect.right : o->rect.bottom);
}

template <bool kColumns>
bool CScanOutput::MergeInLineOrder() {
  // The common case: each record lies wholly beyond the one before it on the lines, all forward
  // or all backward, as with one run a line. Forward, a record can only continue the rectangle
  // of the record before it: any older rectangle ended at least two lines back. Backward, none
  // continues any, and the span chains take them last first. Either way the rectangles are those
  // of `MergeByExtent`, in its order. Lines are rows, or columns with `kColumns`.
  const size_t n = held_;
  const Record* const records = records_;
  OpenRect* const open = open_;
  size_t opened = 0;
  // The forward rectangles are made while the order is checked.
  bool forward = true, backward = true;
  LongRect previous{};
  for (size_t i = 0; i < n; ++i) {
    const LongRect r = RectOf(records[i].first, records[i].last);
    // The rectangle's first and last line, and its extent along them.
    const int32_t low = kColumns ? r.left : r.top, high = kColumns ? r.right : r.bottom;
    if (i > 0) {
      forward = forward && low > (kColumns ? previous.right : previous.bottom);
      backward = backward && high < (kColumns ? previous.left : previous.top);
      if (!forward && !backward) return false;
    }
    previous = r;
    if (!forward) continue;
    if (opened > 0) {
      LongRect& back = open[opened - 1].rect;
      const bool sameExtent = kColumns ? r.top == back.top && r.bottom == back.bottom
                                       : r.left == back.left && r.right == back.right;
      int32_t& backHigh = kColumns ? back.right : back.bottom;
      if (sameExtent && int64_t{low} - backHigh == 1) {
        backHigh = high;
        continue;
      }
    }
    open[opened++] = {r, i};
  }
  if (!forward) {
    opened = 0;
    for (size_t i = n; i-- > 0;) open[opened++] = {RectOf(records[i].first, records[i].last), i};
  }
  openCount_ = opened;
  return true;
}

template <bool kColumns>
bool CScanOutput::MergeForward() {
  // Lines that never go back: each record starts on or after the last line of the one before,
  // as with several runs a line, scanned forward (in either direction along the lines). No
  // record ends after a later one starts, so a rectangle that ended more than one line before a
  // record can take no further record: only the few rectangles of the last two lines are
  // searched, in the order they were opened, for the first that the record continues. Those
  // are the rectangles of `MergeByExtent`.
  openCount_ = 0;
  const size_t n = held_;
  const Record* const records = records_;
  OpenRect* const open = open_;
  size_t opened = 0;
  // The rectangles that may still grow, oldest first; beyond them the general merge takes over.
  constexpr size_t kMaxGrowing = 16;
  size_t growing[kMaxGrowing];
  size_t growingCount = 0;
  int64_t lastEnd = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    const LongRect r = RectOf(records[i].first, records[i].last);
    const int32_t low = kColumns ? r.left : r.top, high = kColumns ? r.right : r.bottom;
    if (low < lastEnd) return false;
    lastEnd = high;
    size_t kept = 0, joined = SIZE_MAX;
    for (size_t g = 0; g < growingCount; ++g) {
      const size_t index = growing[g];
      LongRect& o = open[index].rect;
      const int64_t gap = int64_t{low} - (kColumns ? o.right : o.bottom);
      if (gap > 1) continue;  // ended for good
      growing[kept++] = index;
      const bool sameExtent = kColumns ? o.top == r.top && o.bottom == r.bottom
                                       : o.left == r.left && o.right == r.right;
      if (joined == SIZE_MAX && sameExtent && gap >= 0) joined = index;
    }
    growingCount = kept;
    if (joined != SIZE_MAX) {
      LongRect& o = open[joined].rect;
      o.right = std::max(o.right, r.right);
      o.bottom = std::max(o.bottom, r.bottom);
      continue;
    }
    if (growingCount == kMaxGrowing) return false;
    growing[growingCount++] = opened;
    open[opened++] = {r, i};
  }
  // The rectangles were opened line by line: only those opened on one line can be out of the
  // order the span chains take, and they are few.
  for (size_t i = 1; i < opened; ++i) {
    const OpenRect moving = open[i];
    size_t j = i;
    for (; j > 0 &&
           LeavesBefore(moving.rect, moving.opener, open[j - 1].rect, open[j - 1].opener, kColumns);
         --j)
      open[j] = open[j - 1];
    open[j] = moving;
  }
  openCount_ = opened;
  return true;
}

void CScanOutput::MergeByExtent() {
  // Runs stacked on consecutive lines with the same extent along them become one rectangle: a
  // run joins the first rectangle opened that it continues. A rectangle keeps its extent along
  // the lines as it grows, so only those of the run's own extent matter: the records are taken
  // extent by extent, each extent's in the order they came.
  const bool columns = settings_.columns;
  byExtent_.clear();
  for (size_t i = 0; i < held_; ++i) {
    const LongRect r = RectOf(records_[i].first, records_[i].last);
    byExtent_.push_back({columns ? ExtentKey(r.top, r.bottom) : ExtentKey(r.left, r.right), i});
  }
  std::sort(byExtent_.begin(), byExtent_.end());
  for (size_t g = 0; g < byExtent_.size();) {
    // The rectangles of this extent, in the order they were opened.
    OpenRect* const group = open_ + openCount_;
    const uint64_t key = byExtent_[g].first;
    for (; g < byExtent_.size() && byExtent_[g].first == key; ++g) {
      const size_t index = byExtent_[g].second;
      const LongRect r = RectOf(records_[index].first, records_[index].last);
      const auto continues = [&](const OpenRect& o) {
        const int64_t gap =
            columns ? int64_t{r.left} - o.rect.right : int64_t{r.top} - o.rect.bottom;
        return gap >= 0 && gap <= 1;
      };
      OpenRect* const end = open_ + openCount_;
      OpenRect* const it = std::find_if(group, end, continues);
      if (it != end) {
        it->rect.right = std::max(it->rect.right, r.right);
        it->rect.bottom = std::max(it->rect.bottom, r.bottom);
      } else {
        open_[openCount_++] = {r, index};
      }
    }
  }
  // The span chains take spans by increasing top, those of a row by increasing x (transposed for
  // columns); rectangles that tie keep the order they were opened in.
  std::sort(open_, open_ + openCount_, [&](const OpenRect& a, const OpenRect& b) {
    return LeavesBefore(a.rect, a.opener, b.rect, b.opener, columns);
  });
}

void CScanOutput::SendRectangle(const LongRect& r) {
  const int32_t w1 = WrapSub(r.right, r.left), h1 = WrapSub(r.bottom, r.top);
  const int32_t sx = WrapAdd(r.left, settings_.sourceOffset.x);
  const int32_t sy = WrapAdd(r.top, settings_.sourceOffset.y);
  switch (settings_.mode) {
    case ScanOutputMode::PatternRects: (void)sink_.OutputPatternRect(r.left, r.top, w1, h1); break;
    case ScanOutputMode::Transfers:
      (void)sink_.OutputImageRect(r.left, r.top, w1, h1, sx, sy, settings_.rop);
      break;
    case ScanOutputMode::FilledRects:
      (void)sink_.OutputFillRect({r.left, r.top, WrapAdd(r.right, 1), WrapAdd(r.bottom, 1)});
      break;
    default: (void)sink_.OutputStretchRect(r.left, r.top, w1, h1, sx, sy, settings_.rop); break;
  }
}

}  // namespace crv
