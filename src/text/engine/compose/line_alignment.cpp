// Horizontal alignment of a composed line: centred, left, right, or justified over the word
// spaces and, when they cannot take the slack within the format's limits, the letter gaps.
#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

// x + 0.5 truncated for x >= 0, x - 0.5 truncated below.
int32_t Nearest(double x) { return SaturateRound<int32_t>(x); }
// x + 0.5 truncated toward zero.
int32_t TruncPlus(double x) { return Saturate<int32_t>(x + 0.5); }

// Walks back from the line's end, past the trailing spaces, and sets only the spaces that
// RestoreBreak left in the count. OnTab zeroes that count, so spaces before the last tab keep
// their width.
void SetSpaceWidths(TextEngine& engine, int32_t per) {
  ComposerState& c = *engine.composer;
  auto& items = c.paragraph->items;
  int32_t i = c.line.item - 1;
  for (int32_t skip = c.line.pendingSpaces; i >= c.line.firstItem && skip > 0; --i)
    if (items[static_cast<size_t>(i)].code == CODE_SPACE) --skip;
  for (int32_t left = c.line.spaces; i >= c.line.firstItem && left > 0; --i) {
    TextItem& item = items[static_cast<size_t>(i)];
    if (item.code != CODE_SPACE) continue;
    item.value = per;
    --left;
  }
}

}  // namespace

void LineEndAlignment(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  if (c.line.item < 1) return;
  const uint16_t code = c.paragraph->items[static_cast<size_t>(c.line.item) - 1].code;
  // The break codes run in the same order as the alignment kinds, so the distance from the first
  // is the alignment. It replaces the whole value, flags included.
  if (code >= CODE_BREAK_CENTRE && code <= CODE_BREAK_JUSTIFY)
    c.alignment = static_cast<uint16_t>(code - CODE_BREAK_CENTRE);
}

// Moves startX for the alignment and answers the width used. Justify points take all the slack in
// equal shares, so such a line counts as full: 100 left over for 3 points gives each 33.
int32_t AlignLine(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  int64_t e = 0;
  if (c.line.justifyPoints > 0) {
    e = c.available;
    const double share =
        static_cast<double>(int64_t{c.available} - c.line.ink - c.line.committedNormal) /
            c.line.justifyPoints +
        0.5;
    for (int32_t i = c.line.item; i >= c.line.firstItem; --i) {
      TextItem& item = c.paragraph->items[static_cast<size_t>(i)];
      if (item.code == CODE_JUSTIFY_POINT) item.value = Saturate<int32_t>(share);
    }
  } else {
    e = c.line.Natural();
  }
  const int64_t t = c.line.kind != TE_BREAK_HYPHENATION ? engine.measuring.letterSpacing : 0;
  int64_t x = c.startX;
  switch (c.alignment & ALIGN_KIND_MASK) {
    case ALIGN_CENTRE:
      x += c.indent + Saturate<int32_t>(static_cast<double>(c.available - e + t) * 0.5 + 0.5);
      break;
    case ALIGN_LEFT: x += c.indent; break;
    case ALIGN_RIGHT: x += c.available - e + c.indent + t; break;
    default: break;
  }
  c.startX = Saturate<int32_t>(x);
  return Saturate<int32_t>(e);
}

// Changes the word spaces first and turns to the letter gaps only when a space would leave the
// range spaceMin to spaceMax. Letter spacing is then held to its own limits, and what it cannot
// take goes back to the spaces. Without spaces, or with negative slack, the letter gaps take it
// all, without limits.
void JustifyLine(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  const MeasuringState& m = engine.measuring;
  const auto& items = c.paragraph->items;
  const bool hyphenated = c.line.kind == TE_BREAK_HYPHENATION;
  const double slack =
      static_cast<double>(int64_t{c.available} - c.line.ink + (hyphenated ? 0 : m.letterSpacing));
  const int32_t n = c.line.spaces;
  int32_t mGaps = c.line.characters - 1;
  if (c.line.item > c.line.firstItem &&
      (items[static_cast<size_t>(c.line.item) - 1].flags & (ITEM_HYPHEN_TYPE | ITEM_HYPHEN_POINT)))
    ++mGaps;
  // The two sides of a space count as one gap, which the space takes: "ab cd" has 4 characters, 3
  // gaps and 1 space, which leaves 2 letter gaps.
  const int32_t mLetters = mGaps - n;
  auto spread = [](double amount, int32_t over, auto round) {
    return over ? round(amount / over) : round(amount);
  };
  if (n == 0) {
    c.letterSpacing = spread(slack, mGaps, Nearest);
    return;
  }
  int32_t per = TruncPlus(slack / n);
  int32_t ls = 0;
  if (per < 0) {
    ls = spread(slack, mGaps, Nearest);
    per = 0;
  } else if (per > m.spaceMax) {
    // With slack 800, 2 spaces, spaceMax 300 and 10 letter gaps, per is 400; the 200 beyond the
    // maximum gives each gap 20. If letterUpper is 15, the gaps take 150 and each space grows to
    // 325.
    const double rest = slack - c.line.committedMax;
    ls = spread(rest, mLetters, TruncPlus);
    if (ls < m.letterLower) {
      ls = m.letterLower;
      per = TruncPlus((slack - TruncPlus(static_cast<double>(ls) * mLetters)) / n);
    } else if (ls <= m.letterUpper) {
      per = m.spaceMax;
    } else {
      ls = m.letterUpper;
      per = TruncPlus((slack - TruncPlus(static_cast<double>(ls) * mLetters)) / n);
    }
  } else if (per < m.spaceMin) {
    // With slack 150, 2 spaces, spaceMin 100 and 10 letter gaps, the spaces at minimum need 50 too
    // much, so ls becomes -5.
    const double rest = slack - c.line.committedMin;
    ls = spread(rest, mLetters, Nearest);
    if (ls < m.letterLower) {
      ls = m.letterLower;
      per = Nearest((slack - Nearest(static_cast<double>(ls) * mLetters)) / n);
    } else if (ls <= m.letterUpper) {
      per = m.spaceMin;
    } else {
      ls = m.letterUpper;
      per = TruncPlus((slack - TruncPlus(static_cast<double>(ls) * mLetters)) / n);
    }
  }
  c.letterSpacing = ls;
  SetSpaceWidths(engine, per);
}

// Gives each space that a word character follows an equal share of what the other items leave of
// total: 1000 less 700 over 3 spaces makes 100 each. Trailing spaces keep their width and stay out
// of the sum. Answers true only if some width changed.
bool DistributeSpaces(std::vector<TextItem>& items, int32_t first, int32_t end, int32_t total) {
  int64_t sum = 0;
  int32_t count = 0;
  bool wordFollows = false;
  // Walks backwards so that "a word character follows" is known at each space.
  for (int32_t i = end; i-- > first;) {
    const TextItem& item = items[static_cast<size_t>(i)];
    if (item.code != CODE_SPACE) {
      sum += item.value;
      if (HasClass(item.code, 0x407C)) wordFollows = true;
    } else if (wordFollows) {
      ++count;
    }
  }
  if (count == 0) return false;
  const auto share = Saturate<int32_t>((int64_t{total} - sum) / count);
  bool changed = false;
  wordFollows = false;
  for (int32_t i = end; i-- > first;) {
    TextItem& item = items[static_cast<size_t>(i)];
    if (item.code != CODE_SPACE) {
      if (HasClass(item.code, 0x407C)) wordFollows = true;
    } else if (wordFollows && item.value != share) {
      item.value = share;
      changed = true;
    }
  }
  return changed;
}

}  // namespace crv
