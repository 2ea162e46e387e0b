// Choosing where a line ends among the recorded candidates, with hyphenation of the word that
// straddles the line end and the forced break of a first word that does not fit at all.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

inline constexpr size_t kMaxHyphenPoints = 64;
inline constexpr size_t kMaxWordLetters = 63;

using HyphenPoints = std::vector<std::pair<uint16_t, uint16_t>>;  // {item number, type}

bool Breakable(const BreakCandidate& candidate) {
  return candidate.kind != TE_BREAK_HYPHENATION && candidate.kind != TE_BREAK_AFTER_HYPHEN;
}

bool IsLetter(uint16_t code) { return code < 256 && (CharClass(code) & CLASS_LETTER); }

// The line state goes back to `q`, the later candidates are dropped and the spaces after q
// wait again to be committed.
void RestoreTo(TextEngine& engine, const BreakCandidate& q, size_t qSlot,
               const BreakCandidate* after) {
  ComposerState& c = *engine.composer;
  c.line = q;
  c.count = qSlot + 1;
  // The spaces after q were committed between q and the next candidate, so the difference gives
  // their width back: q at 500 and the next at 750 leave 250 pending.
  c.pendingMin = after ? after->committedMin - q.committedMin : 0;
  c.pendingNormal = after ? after->committedNormal - q.committedNormal : 0;
  c.pendingMax = after ? after->committedMax - q.committedMax : 0;
  // Makes the next character record a candidate at q's place again and then commit the restored
  // spaces.
  c.breakPending = true;
  c.afterCommit = false;
  c.nextRun = static_cast<int32_t>(FindRun(c.paragraph->runs, q.item)) + 1;
  if (q.format && q.format != engine.measuring.format) (void)TESelectFormat(engine, q.format);
}

// A justified line may shrink its spaces, so it counts them at their minimum; other lines count
// the normal width. Spaces still pending are left out.
int64_t TrialWidth(const TextEngine& engine) {
  const ComposerState& c = *engine.composer;
  const bool justify = (c.alignment & ALIGN_KIND_MASK) == ALIGN_JUSTIFY;
  return int64_t{justify ? c.line.committedMin : c.line.committedNormal} + c.line.ink;
}

bool AtStopItem(const TextEngine& engine) {
  const ComposerState& c = *engine.composer;
  return c.line.item >= c.paragraph->ItemCount();
}

// Breaks a word that has no break before it on the line: walks on from q, records a hyphenation
// candidate after each step, then puts s back as the last candidate. With 1000 available, letters
// of 300 and a hyphen of 100, a long word gives candidates of 400, 700, 1000 and 1300, and
// NewestFitting takes the 1000.
void ForceBreakWord(TextEngine& engine, const BreakCandidate& q, size_t qSlot,
                    const BreakCandidate* after, const BreakCandidate& s) {
  ComposerState& c = *engine.composer;
  RestoreTo(engine, q, qSlot, after);
  c.trial = true;
  while (!AtStopItem(engine)) {
    if (StepItem(engine) != StepResult::CONTINUE) break;
    if (c.line.characters >= s.characters) break;
    RecordBreak(engine, TE_BREAK_HYPHENATION);
    TextItem& handled = c.paragraph->items[static_cast<size_t>(c.line.item) - 1];
    handled.flags |= ITEM_HYPHEN_TYPE;
    if (TrialWidth(engine) > c.available) break;
  }
  c.trial = false;
  AppendCandidate(engine, s);
}

// Replaces the candidates after q with hyphenation points of the text between q and s, then
// appends s again, so that the callers choose from the extended list. Nothing changes when s fits
// or both slots are the same, which is how a caller without a usable q passes through.
void HyphenateBetween(TextEngine& engine, size_t qSlot, size_t sSlot) {
  ComposerState& c = *engine.composer;
  // Copies: restoring drops the later candidates.
  const BreakCandidate q = c.candidates[qSlot];
  const BreakCandidate s = c.candidates[sSlot];
  const bool hasAfter = qSlot + 1 < c.count;
  const BreakCandidate after = hasAfter ? c.candidates[qSlot + 1] : q;
  if (qSlot == sSlot || s.Natural() <= c.available) return;
  HyphenPoints points;
  if (c.hyphenationAllowed && engine.measuring.hyphenation)
    (void)FindHyphenPoints(engine, q.item, s.item, points);
  // True when q stands at the very start of the line, so that ending the line at q would leave it
  // empty; only then may a word be broken by force.
  const bool qualifies = qSlot == 0 && q.item == c.line.firstItem;
  bool firstFailed = points.empty();
  if (!points.empty()) {
    RestoreTo(engine, q, qSlot, hasAfter ? &after : nullptr);
    c.trial = true;
    bool stopped = false;
    for (size_t k = 0; k < points.size() && !stopped; ++k) {
      const auto [number, type] = points[k];
      if (type == 4) continue;
      // Point numbers count from 1 at q's item: with q at item 20, number 3 steps items 20 to 22
      // and puts the break before item 23.
      const int32_t target = q.item + number;
      while (c.line.item < target && !AtStopItem(engine))
        if (StepItem(engine) != StepResult::CONTINUE) {
          stopped = true;
          break;
        }
      if (stopped) break;
      RecordBreak(engine, TE_BREAK_HYPHENATION);
      TextItem& handled = c.paragraph->items[static_cast<size_t>(c.line.item) - 1];
      if (!(handled.flags & ITEM_HYPHEN_POINT))
        handled.flags = static_cast<uint8_t>((handled.flags & ~ITEM_HYPHEN_TYPE) | (type & 3));
      if (TrialWidth(engine) > c.available) {
        firstFailed = k == 0;
        stopped = true;
      }
    }
    c.trial = false;
    // When the first point is too wide for a word at the line's start, control falls through to
    // ForceBreakWord, which drops the candidates of this trial.
    if (!firstFailed || !qualifies) {
      AppendCandidate(engine, s);
      return;
    }
  }
  if (qualifies) ForceBreakWord(engine, q, qSlot, hasAfter ? &after : nullptr, s);
}

// Falls back to the last slot when nothing fits. It needs at least one candidate, as count - 1
// would wrap at zero; ChooseBreak sees to that.
size_t NewestFitting(const ComposerState& c) {
  for (size_t i = c.count; i-- > 0;)
    if (c.candidates[i].Natural() <= c.available) return i;
  return c.count - 1;
}

// Looks back from the newest candidate for s, the word boundary that overflows least, and q, the
// newest boundary that fits, and lets the word between them be hyphenated. With 1000 available and
// widths 600, 950, 1200 and 1500, s is 1200 and q is 950; a fitting hyphenation point beats q
// because it is newer.
uint16_t RaggedChooser(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  ptrdiff_t i = static_cast<ptrdiff_t>(c.count) - 1;
  ptrdiff_t s = -1;
  int64_t bestExcess = 0;
  for (; i >= 0 && c.candidates[i].Natural() > c.available; --i) {
    if (!Breakable(c.candidates[i])) continue;
    const int64_t excess = c.candidates[i].Natural() - c.available;
    if (s < 0 || excess < bestExcess) {
      s = i;
      bestExcess = excess;
    }
  }
  if (s < 0) s = static_cast<ptrdiff_t>(c.count) - 1;
  ptrdiff_t q = -1;
  for (ptrdiff_t j = i; j >= 0; --j)
    if (Breakable(c.candidates[j])) {
      q = j;
      break;
    }
  if (q < 0) q = s;
  HyphenateBetween(engine, static_cast<size_t>(q), static_cast<size_t>(s));
  return RestoreBreak(engine, NewestFitting(c));
}

// Prefers a word boundary whose spaces can be stretched or shrunk to fill the line, taking the one
// nearest its normal width. Only when there is none does it try hyphenation and take the candidate
// with the least slack at minimum space width. With 1000 available, ink 800 and spaces of 100, 150
// and 300 at minimum, normal and maximum, room is 200 and g is 50, so the candidate qualifies.
uint16_t JustifiedChooser(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  ptrdiff_t r = -1, chosen = -1;
  int64_t best = 0;
  for (ptrdiff_t i = static_cast<ptrdiff_t>(c.count) - 1; i >= 0; --i) {
    const BreakCandidate& candidate = c.candidates[i];
    const int64_t room = int64_t{c.available} - candidate.ink;
    const int64_t g = room - candidate.committedNormal;
    if (g < 0 && Breakable(candidate)) r = i;
    // Both bounds are strict, so a candidate without committed spaces does not qualify here.
    if (Breakable(candidate) && candidate.committedMin < room && room < candidate.committedMax) {
      if (chosen < 0 || std::llabs(g) < best) {
        chosen = i;
        best = std::llabs(g);
      }
    }
    if (chosen >= 0 && std::llabs(g) > best) break;
  }
  if (r < 0) r = static_cast<ptrdiff_t>(c.count) - 1;
  if (chosen >= 0) return RestoreBreak(engine, static_cast<size_t>(chosen));
  ptrdiff_t q = -1;
  for (ptrdiff_t j = r; j >= 0; --j)
    if (Breakable(c.candidates[j]) && c.candidates[j].Natural() < c.available) {
      q = j;
      break;
    }
  if (q < 0) q = r;
  HyphenateBetween(engine, static_cast<size_t>(q), static_cast<size_t>(r));
  ptrdiff_t pick = -1;
  int64_t smallest = 0;
  for (ptrdiff_t i = static_cast<ptrdiff_t>(c.count) - 1; i >= 0; --i) {
    const int64_t minimum = c.candidates[i].Minimum();
    if (pick >= 0 && minimum - c.available > smallest) break;
    if (minimum >= c.available) continue;
    const int64_t slack = c.available - minimum;
    if (pick < 0 || slack < smallest) {
      pick = i;
      smallest = slack;
    }
  }
  if (pick < 0) pick = static_cast<ptrdiff_t>(c.count) - 1;
  return RestoreBreak(engine, static_cast<size_t>(pick));
}

// The explicit points of the word from `start`: items with flag 0x04.
int32_t ExplicitPoints(TextEngine& engine, int32_t start, int32_t end, HyphenPoints& points) {
  const ComposerState& c = *engine.composer;
  const MeasuringState& m = engine.measuring;
  const auto& items = c.paragraph->items;
  bool lower = false, upper = false;
  int32_t ended = end - start + 2;
  for (int32_t i = start, number = 1; i <= end && i < c.paragraph->ItemCount(); ++i, ++number) {
    const TextItem& item = items[static_cast<size_t>(i)];
    if (item.code == CODE_HYPHEN) return 0;
    if ((item.flags & ITEM_HYPHEN_POINT) && number >= m.minBefore &&
        points.size() < kMaxHyphenPoints)
      points.push_back({static_cast<uint16_t>(number), 1});
    if (IsLetter(item.code)) {
      lower |= (CharClass(item.code) & CLASS_LOWER) != 0;
      upper |= (CharClass(item.code) & CLASS_UPPER) != 0;
    }
    if (item.code < 256 && (CharClass(item.code) & CLASS_SPACE) && item.code != CODE_FIXED_SPACE &&
        item.code != CODE_OFFSET) {
      ended = number;
      break;
    }
  }
  if ((!m.lowerCaseRule && !lower) || (!m.capitalRule && upper)) points.clear();
  // With a space at number 8 and minAfter 2, points from 6 on go, so point 5 still leaves items 6
  // and 7 for the next line.
  std::erase_if(points, [&](const auto& point) { return point.first >= ended - m.minAfter; });
  return static_cast<int32_t>(points.size());
}

}  // namespace

// Fills points with item numbers counted from 1 at start. Points marked in the text take
// precedence over the host's hyphenator, which is then not asked.
int32_t FindHyphenPoints(TextEngine& engine, int32_t start, int32_t end, HyphenPoints& points) {
  points.clear();
  const ComposerState& c = *engine.composer;
  const MeasuringState& m = engine.measuring;
  const auto& items = c.paragraph->items;
  const int32_t count = c.paragraph->ItemCount();
  int32_t first = start;
  while (first < end && first < count && !IsLetter(items[static_cast<size_t>(first)].code)) ++first;
  int32_t wordEnd = first;
  while (wordEnd < count) {
    const uint16_t code = items[static_cast<size_t>(wordEnd)].code;
    if (!(IsLetter(code) || code == CODE_FIXED_SPACE || code == CODE_OFFSET)) break;
    ++wordEnd;
  }
  for (int32_t i = first; i <= wordEnd && i < count; ++i) {
    const TextItem& item = items[static_cast<size_t>(i)];
    if (item.code == CODE_HYPHEN) return 0;
    if (item.flags & ITEM_HYPHEN_POINT) return ExplicitPoints(engine, start, end, points);
  }
  std::vector<uint16_t> word;
  std::vector<int32_t> numbers;
  bool lower = false, upper = false;
  for (int32_t i = first; i < wordEnd; ++i) {
    const uint16_t code = items[static_cast<size_t>(i)].code;
    if (!IsLetter(code) || word.size() >= kMaxWordLetters) continue;
    lower |= (CharClass(code) & CLASS_LOWER) != 0;
    upper |= (CharClass(code) & CLASS_UPPER) != 0;
    word.push_back(TECharToLower(code));
    // Non-letters are not passed to the host, so each letter keeps its own item number: with start
    // 10 and the first letter at item 11, letter 0 has number 2.
    numbers.push_back(i - start + 1);
  }
  const auto letters = static_cast<int32_t>(word.size());
  if (letters < m.minWordLength || (!m.lowerCaseRule && !lower) || (!m.capitalRule && upper))
    return 0;
  word.push_back(0);
  std::vector<int16_t> results(kMaxWordLetters + 1, 0);
  if (!engine.host || engine.host->Hyphenate(word.data(), results.data()) == 0) return 0;
  for (int32_t i = 0; i < letters && points.size() < kMaxHyphenPoints; ++i) {
    if (results[static_cast<size_t>(i)] == 0) continue;
    // Here i counts letters from 0: for 9 letters, minBefore 2 and minAfter 3, the points after
    // letters 1 to 5 remain.
    if (i < m.minBefore - 1 || i >= letters - m.minAfter) continue;
    const int b = results[static_cast<size_t>(i)] & 0x3F;
    const uint16_t type = b == 1 || b == 2 ? 2 : b == 3 ? 3 : 4;
    points.push_back({static_cast<uint16_t>(numbers[static_cast<size_t>(i)]), type});
  }
  return static_cast<int32_t>(points.size());
}

uint16_t ChooseBreak(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  if (c.count == 0) RecordBreak(engine, TE_BREAK_WORD);
  if ((c.alignment & ALIGN_KIND_MASK) == ALIGN_JUSTIFY) return JustifiedChooser(engine);
  return RaggedChooser(engine);
}

// Makes the candidate the line's state and answers the code of the first item after the break, by
// which OnEnd tells whether the paragraph's end was reached.
uint16_t RestoreBreak(TextEngine& engine, size_t slot) {
  ComposerState& c = *engine.composer;
  // A line always takes at least one item. A trial walk from the line's start records a second
  // candidate there, so every candidate at the first item gives way to a later one, not only
  // the first.
  while (c.candidates[slot].item == c.line.firstItem && slot + 1 < c.count) ++slot;
  BreakCandidate candidate = c.candidates[slot];
  // Spaces at the break trail the line and must not be stretched, so they leave the counts; the
  // minimum keeps the subtraction from going below zero. pendingSpaces itself stays, since
  // SetSpaceWidths skips that many from the end.
  candidate.spaces =
      static_cast<uint16_t>(candidate.spaces - std::min(candidate.spaces, candidate.pendingSpaces));
  candidate.words =
      static_cast<uint16_t>(candidate.words - std::min(candidate.words, candidate.pendingSpaces));
  c.line = candidate;
  const auto& items = c.paragraph->items;
  const auto& runs = c.paragraph->runs;
  if (items[static_cast<size_t>(c.line.item)].code != CODE_END) {
    // Formats of runs that begin at or after the break belong to the next line; left on the stack,
    // they would count in LineExtents.
    while (c.line.depth > 0 && c.line.formatRun >= 0 &&
           runs[static_cast<size_t>(c.line.formatRun)].start >= c.line.item) {
      --c.line.depth;
      if (c.line.formatRun > 0) --c.line.formatRun;
      c.line.format = runs[static_cast<size_t>(c.line.formatRun)].format;
    }
    if (c.line.format && c.line.format != engine.measuring.format)
      (void)TESelectFormat(engine, c.line.format);
  }
  if (c.line.kind == TE_BREAK_HYPHENATION) {
    c.hyphenEnd = true;
    if (c.line.item > 0) {
      const TextItem& last = items[static_cast<size_t>(c.line.item) - 1];
      // The last letter was kerned against the one now on the next line. Before the hyphen it gets
      // its plain advance: with 500 plain and 480 stored, ink grows by 20.
      if (last.flags & ITEM_KERNED)
        c.line.ink =
            SaturateAdd(c.line.ink, CharAdvance(engine, PlainCode(last.code)) - last.value);
    }
  } else {
    c.hyphenEnd = false;
    LineEndAlignment(engine);
  }
  return items[static_cast<size_t>(c.line.item)].code;
}

}  // namespace crv
