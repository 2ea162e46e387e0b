// Placing a frame's composed lines vertically (top, centre, bottom or justified) and marking
// exactly the lines that a placement or a recomposition moved.
#include <algorithm>
#include <vector>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

int32_t Nearest(double x) { return SaturateRound<int32_t>(x); }
int32_t TruncPlus(double x) { return Saturate<int32_t>(x + 0.5); }

void ClearLineOffsets(TextFrame* frame) {
  for (TextLine* line = frame->lines; line; line = line->Next()) SetLineOffset(line, 0);
}

void RebuildTextBounds(TextFrame* frame) { frame->textBounds = TextBoundsOf(*frame); }

// Reads the composed y and leaves out the line's offset. An empty frame yields INT32_MIN, so both
// callers check frame->lines before using the result.
int32_t LowestLine(const TextFrame* frame) {
  int32_t bottom = INT32_MIN;
  for (const TextLine* line = frame->lines; line; line = line->Next())
    bottom = std::max(bottom, line->y);
  return bottom;
}

void ShiftLines(TextEngine& engine, TextFrame* frame, bool centre) {
  if (!frame->lines) return;
  // Negative when the lowest line lies below the frame's height; the shift then moves the lines
  // up.
  const int64_t room = int64_t{frame->height} - LowestLine(frame);
  int64_t offset = room;
  if (centre) {
    const FormatHandle format = frame->lines->tallestFormat;
    const FormatMeasures measures = MeasuresOf(engine, format);
    const int32_t size = measures.fontSize;
    // Only the first line's tallest format counts. With fontSize 12000 and emAscent -800, a is 12
    // * 800 = 9600; a room of 30000 then gives an offset of (30000 + 9600 - 12000) / 2 = 13800.
    const int32_t a = TruncPlus(TruncPlus(size * 0.001) * static_cast<double>(-measures.emAscent));
    offset = (room + a - size) / 2;
  }
  if (offset == 0) return;
  for (TextLine* line = frame->lines; line; line = line->Next())
    SetLineOffset(line, Saturate<int32_t>(offset));
  RebuildTextBounds(frame);
}

struct Gap {
  int32_t weight = 0;
  double ratio = 0;
};

// Collects gaps of one sort; smallest and capacity are valid only after Finish. The capacity is
// the extra height the gaps take when all of them grow by the smallest ratio. Weights 100 and 300
// give ratios 351 and 117, so the capacity is (117 - 1) * 400 = 46400.
struct GapTable {
  std::vector<Gap> gaps;
  int64_t weights = 0;
  double smallest = 0;
  int64_t capacity = 0;

  // The weight is a divisor and must not be 0; JustifyVertically passes at least 1.
  void Add(int32_t weight) {
    gaps.push_back({weight, static_cast<double>(TruncPlus(35100.0 / weight))});
    weights += weight;
  }
  void Finish() {
    smallest = 0;
    if (!gaps.empty()) {
      smallest = gaps.front().ratio;
      for (const Gap& gap : gaps) smallest = std::min(smallest, gap.ratio);
    }
    double sum = 0;
    for (const Gap& gap : gaps) sum += (smallest - 1) * gap.weight;
    capacity = Nearest(sum);
  }
};

// Spreads the height left below the lowest line over the gaps between lines. Paragraph gaps
// stretch first, line gaps take what those cannot hold, and any height still left is shared
// between both sorts.
void JustifyVertically(TextEngine& engine, TextFrame* frame) {
  GapTable paragraphs, lines;
  std::vector<bool> isLineGap;
  // Starts at the second line, because each gap belongs to the line below it. isLineGap keeps the
  // order of the gaps, so the last loop can draw from the two tables in step.
  for (TextLine* line = frame->lines ? frame->lines->Next() : nullptr; line; line = line->Next()) {
    const bool sameParagraph = line->Previous()->paragraph == line->paragraph;
    if (sameParagraph) {
      // A weight of 0 would divide by zero: it counts as 1.
      const int32_t weight = std::max(1, FormatLineValue(engine, line->tallestFormat));
      lines.Add(weight);
    } else {
      paragraphs.Add(std::max(1, FormatIndentSum(engine, line->tallestFormat)));
    }
    isLineGap.push_back(sameParagraph);
  }
  paragraphs.Finish();
  lines.Finish();
  int64_t room = frame->lines ? int64_t{frame->height} - LowestLine(frame) : 0;
  const int64_t wp = paragraphs.weights, wl = lines.weights;
  // With no gap to stretch or no height to give away, the lines go back to their composed places.
  // An empty frame also ends here, as both weights are 0.
  if (wp < 0 || wl < 0 || (wp == 0 && wl == 0) || paragraphs.smallest < 0 || lines.smallest < 0 ||
      room <= 0) {
    ClearLineOffsets(frame);
    return;
  }
  double fp = 1.0, fl = 1.0;
  const int64_t cp = paragraphs.capacity, cl = lines.capacity;
  bool final = false;
  if (wp > 0 && cp >= room) {
    // The factor less 1 is the growth per unit of weight. Two paragraph gaps of weight 100 and a
    // room of 100 give 1.5, so each gap grows by 50 and the line gaps keep fl at 1.
    fp = static_cast<double>(room) / wp + 1.0;
    final = true;
  } else if (wp > 0) {
    fp = paragraphs.smallest;
    room -= cp;
  }
  if (!final) {
    if (wl > 0 && cl >= room) {
      fl = static_cast<double>(room) / wl + 1.0;
      final = true;
    } else if (wl > 0) {
      fl = lines.smallest;
      room -= cl;
    }
  }
  if (!final) {
    // Capacity plus weight is the stretched size of each sort, and the remaining room is split in
    // that proportion. One paragraph gap of weight 300 holds 34800; for a room of 36000 the other
    // 1200 goes to it as well, and fp becomes 36000 / 300 + 1 = 121.
    const double a = wp ? static_cast<double>(cp + wp) : 0.0;
    const double b = wl ? static_cast<double>(cl + wl) : 0.0;
    int64_t ep = 0, el = 0;
    if (a + b != 0) {
      ep = Nearest(a / (a + b) * static_cast<double>(room));
      el = Nearest(b / (a + b) * static_cast<double>(room));
    }
    if (wp != 0) fp = static_cast<double>(ep + cp) / wp + 1.0;
    if (wl != 0) fl = static_cast<double>(el + cl) / wl + 1.0;
  }
  int64_t offset = 0;
  size_t p = 0, l = 0, g = 0;
  for (TextLine* line = frame->lines; line; line = line->Next()) {
    if (line != frame->lines) {
      const bool lineGap = isLineGap[g++];
      const Gap& gap = lineGap ? lines.gaps[l++] : paragraphs.gaps[p++];
      // The offset accumulates, since a line moves by the growth of all gaps above it; the first
      // line stays at 0. The cast drops fractions, so the last line can end slightly above the
      // frame's height.
      offset += static_cast<int64_t>(gap.weight * ((lineGap ? fl : fp) - 1));
    }
    SetLineOffset(line, Saturate<int32_t>(offset));
  }
  RebuildTextBounds(frame);
}

}  // namespace

// Vertical alignment applies only to rectangle frames and modes with an auto bit; others are set
// at the top. With VALIGN_JUSTIFY_LINKED, the last frame of a chain is not stretched.
int16_t PlaceLinesInFrame(TextEngine& engine, TextFrame* frame) {
  const bool placed = frame->mode == MODE_RECTANGLE || (frame->mode & MODE_AUTO_BITS);
  const int32_t alignment = placed ? frame->verticalAlignment : VALIGN_TOP;
  switch (alignment) {
    case VALIGN_CENTRE: ShiftLines(engine, frame, true); break;
    case VALIGN_BOTTOM: ShiftLines(engine, frame, false); break;
    case VALIGN_JUSTIFY_LINKED:
      if (frame->next)
        JustifyVertically(engine, frame);
      else
        ClearLineOffsets(frame);
      break;
    case VALIGN_JUSTIFY: JustifyVertically(engine, frame); break;
    default: ClearLineOffsets(frame); break;
  }
  return TE_OK;
}

// Copies the lines by value, so later offset changes do not reach the records. The engine holds
// one snapshot, and a new call replaces it. An empty frame leaves taken false.
int16_t SnapshotLines(TextEngine& engine, TextFrame* frame) {
  LineSnapshot& snapshot = engine.snapshot;
  snapshot.lines.clear();
  snapshot.taken = false;
  for (TextLine* line = frame->lines; line; line = line->Next()) snapshot.lines.push_back(*line);
  snapshot.taken = !snapshot.lines.empty();
  return TE_OK;
}

void CompareLines(TextEngine& engine, TextFrame* frame) {
  LineSnapshot& snapshot = engine.snapshot;
  if (!snapshot.taken) {
    // With nothing to compare against, the whole frame counts as changed.
    if (frame->lines)
      frame->removedArea =
          UnionTextRect(frame->removedArea, Box{0, 0, frame->width, frame->height});
    frame->stateFlags |= STATE_REPORT;
    return;
  }
  size_t i = 0;
  TextLine* line = frame->lines;
  // Lines are paired by position. A differing pair marks the new line and adds the old line's box
  // to the removed area, so both places are covered.
  for (; line && i < snapshot.lines.size(); line = line->Next(), ++i) {
    const TextLine& record = snapshot.lines[i];
    if (LinesEqual(*line, record)) continue;
    MarkLine(line, STATE_REPORT);
    frame->removedArea = UnionTextRect(frame->removedArea, LineBox(record));
  }
  for (; line; line = line->Next()) MarkLine(line, STATE_REPORT);
  // Old lines without a successor have no line left to mark, so the frame carries the flag. Going
  // from five lines to three adds the boxes of the fourth and fifth.
  for (; i < snapshot.lines.size(); ++i) {
    frame->removedArea = UnionTextRect(frame->removedArea, LineBox(snapshot.lines[i]));
    frame->stateFlags |= STATE_REPORT;
  }
  snapshot.lines.clear();
  snapshot.taken = false;
}

int16_t PlaceWithHeight(TextEngine& engine, TextFrame* frame, int32_t height) {
  // CompareLines only adds to removedArea, so it has to start empty.
  frame->removedArea = frame->changeArea = {};
  ResetUpdateList(engine);
  if (frame->stateFlags & STATE_RECOMPOSE)
    if (const int16_t status = RecomposeFrameChain(engine, frame)) return status;
  // Stored after the recomposition, so a failure there leaves the old height. The snapshot must
  // follow the recomposition and precede the placement, or CompareLines could not tell what the
  // placement moved.
  frame->height = height;
  (void)SnapshotLines(engine, frame);
  (void)PlaceLinesInFrame(engine, frame);
  CompareLines(engine, frame);
  frame->stateFlags &= static_cast<uint16_t>(~STATE_RECOMPOSE);
  if (const int16_t status = SetUpdateEntry(engine, frame)) return status;
  EndUpdateList(engine);
  return TE_OK;
}

}  // namespace crv
