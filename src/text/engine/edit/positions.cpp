// Carets and selections: finding the caret for a point or an item index, keeping carets valid
// while the text changes, and the records the host reads and writes.
#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

inline constexpr int32_t kWidenX = 2808;
inline constexpr int32_t kWidenY = 351;

// lineNumber records which end of a position the caret stood for. ResolveCaret reads it back when
// the paragraph is gone, so an unset active end stays an active end.
TextCaret UnsetCaret(bool active) {
  TextCaret caret;
  caret.lineNumber = active ? kAfterAll : kBeforeAll;
  return caret;
}

// An offset's value is relative to the font size of its run and is scaled here; other items hold
// their advance directly. The sum is kept in 64 bits and callers saturate it at the end.
int64_t ItemDrawAdvance(TextEngine& engine, const TextParagraph& paragraph, int32_t i,
                        int32_t letterSpacing) {
  const TextItem& item = paragraph.items[static_cast<size_t>(i)];
  if (item.code == CODE_OFFSET) {
    const FormatHandle format = TEFindRunFormat(paragraph.runs, i);
    return ScaleBySize(FormatFontSize(engine, format), item.value);
  }
  int64_t advance = item.value;
  // Letter spacing goes between letters, not on spaces or in front of a space. The test reads item
  // i + 1, so items must hold an entry after the last one measured.
  if (item.code != CODE_SPACE && item.code != CODE_FIXED_SPACE &&
      paragraph.items[static_cast<size_t>(i) + 1].code != CODE_SPACE)
    advance += letterSpacing;
  return advance;
}

bool ParagraphLive(const TextEngine& engine, const TextParagraph* paragraph) {
  return paragraph && IsParagraph(engine, paragraph);
}

}  // namespace

TextPosition EmptyPosition() {
  TextPosition position;
  position.anchor = UnsetCaret(false);
  position.active = UnsetCaret(true);
  return position;
}

// Checks the mark alone. The paragraphs inside may have gone since, so code that follows them has
// to test them itself.
bool PositionValid(const TextEngine& /*engine*/, const TextPosition* position) {
  return position && position->magic == kPositionMagic;
}

const TextPosition* SetCurrentPosition(TextEngine& engine, const TextPosition& position) {
  engine.current = position;
  engine.current.magic = kPositionMagic;
  return &engine.current;
}

namespace {

// At the same item index the caret with afterBreak comes first, since it stands at the end of the
// earlier line.
bool Before(const TextCaret& a, const TextCaret& b) {
  if (a.paragraphNumber != b.paragraphNumber) return a.paragraphNumber < b.paragraphNumber;
  if (a.itemIndex != b.itemIndex) return a.itemIndex < b.itemIndex;
  return a.afterBreak > b.afterBreak;
}

}  // namespace

// The order is taken from the stored paragraph numbers, not from the chain, so both carets should
// have been resolved since the last renumbering.
void NormalisePosition(TextPosition& position) {
  for (TextCaret* caret : {&position.anchor, &position.active}) {
    caret->paragraphNumber = std::max(0, caret->paragraphNumber);
    caret->itemIndex = std::max(0, caret->itemIndex);
  }
  if (Before(position.active, position.anchor)) std::swap(position.anchor, position.active);
}

int32_t CaretX(TextEngine& engine, TextLine& line, int32_t index, bool afterBreak) {
  const TextParagraph& paragraph = *line.paragraph;
  int64_t x = line.x;
  // Summing stops at the end of the shown items. From a line x of 100 with advances 50 and 60 and
  // no letter spacing, index 2 gives 210, and so does an index beyond the shown end.
  const int32_t end = std::min(index, ShownEnd(line));
  for (int32_t i = ShownFirst(line); i < end; ++i)
    x += ItemDrawAdvance(engine, paragraph, i, line.letterSpacing);
  // At a hyphenated line end the caret belongs after the drawn hyphen, so its width is added,
  // unless the last item is itself a hyphen and already counted. The test against firstItem
  // protects the read at endItem - 1.
  if (afterBreak && index == line.endItem && line.endItem > line.firstItem &&
      paragraph.items[static_cast<size_t>(line.endItem) - 1].code != CODE_HYPHEN &&
      LineEndsAtBreak(line))
    x += engine.measuring.hyphenAdvance;
  return Saturate<int32_t>(x);
}

// Finds the caret place nearest to x by comparing it with each item's middle. With the line at 0
// and two items 100 wide, x = 50 gives index 0 and x = 51 gives index 1.
LineHit HitTestLine(TextEngine& engine, TextLine& line, int32_t x, int32_t y) {
  LineHit hit;
  const TextParagraph& paragraph = *line.paragraph;
  int64_t at = line.x;
  const int32_t first = ShownFirst(line), last = ShownEnd(line);
  int32_t index = first;
  for (; index < last; ++index) {
    const TextItem& item = paragraph.items[static_cast<size_t>(index)];
    const int64_t advance = ItemDrawAdvance(engine, paragraph, index, line.letterSpacing);
    // A leading graphic is passed as soon as x reaches its middle, where an ordinary item still
    // keeps the caret in front of it.
    if (item.flags & ITEM_LEADING_GRAPHIC && x >= at + advance / 2) {
      at += advance;
      continue;
    }
    if (at + advance / 2 >= x) break;
    at += advance;
  }
  // Past the end of a line that runs on without a break hyphen, the end index would mean the start
  // of the next line. Stepping back one item keeps the caret on the line that was hit.
  if (index >= last && !line.lastOfParagraph && last > first && !LineEndsAtBreak(line)) {
    index = last - 1;
    at -= ItemDrawAdvance(engine, paragraph, index, line.letterSpacing);
  }
  hit.index = index;
  hit.x = Saturate<int32_t>(at);
  const Box box = LineBox(line);
  const double dx = static_cast<double>(x) - static_cast<double>(at);
  double dy = 0;
  if (y < box.y) dy = static_cast<double>(box.y) - y;
  if (y > int64_t{box.y} + box.height) dy = static_cast<double>(y) - (int64_t{box.y} + box.height);
  // A squared distance, meant only for comparing lines. The vertical part is zero while y is
  // within the line's box.
  hit.distance = dx * dx + dy * dy;
  return hit;
}

namespace {

// Sets everything in the caret that depends on layout, including goalX. Callers that want to keep
// a column across this must put goalX back, as LineMove and SetCaretFromInfo do.
void FillCaretFromLine(TextEngine& engine, TextCaret& caret, TextLine* line) {
  caret.line = line;
  caret.frame = line ? line->frame : nullptr;
  if (!line) {
    caret.frameValue = -1;
    caret.x = caret.goalX = kBeforeAll;
    caret.hostData = 0;
    return;
  }
  caret.frameValue = line->frame->sequence;
  caret.lineNumber = line->indexInParagraph;
  caret.x = CaretX(engine, *line, caret.itemIndex, caret.afterBreak != 0);
  caret.goalX = caret.x;
  caret.hostData = engine.host ? engine.host->FrameData(line->frame->hostData, *line->frame)
                               : line->frame->hostData;
}

TextLine* FirstComposedLine(TextParagraph* text) {
  for (TextParagraph* p = text; p; p = p->Next())
    if (p->firstLine) return p->firstLine;
  return nullptr;
}

}  // namespace

// Brings a caret up to date after text or layout has changed: it corrects the paragraph and item
// index, renews the paragraph number, then finds the line and fills in the rest. A caret whose
// paragraph is gone becomes unset.
void ResolveCaret(TextEngine& engine, TextCaret& caret) {
  if (!ParagraphLive(engine, caret.paragraph)) {
    const bool active = caret.lineNumber == kAfterAll;
    caret = UnsetCaret(active);
    return;
  }
  TextParagraph* paragraph = caret.paragraph;
  // These two marks stand for the start and end of all composed text in the chain, not of this
  // paragraph. With no lines composed yet, the caret's own paragraph supplies the place.
  if (caret.itemIndex == kBeforeAll || caret.itemIndex == kAfterAll) {
    TextParagraph* head = ChainHead(paragraph);
    TextLine* line = caret.itemIndex == kBeforeAll ? FirstComposedLine(head) : nullptr;
    if (caret.itemIndex == kAfterAll)
      for (TextParagraph* p = head; p; p = p->Next())
        if (TextLine* last = LastLineOfParagraph(p)) line = last;
    if (line) {
      paragraph = line->paragraph;
      caret.itemIndex = caret.itemIndex == kBeforeAll ? line->firstItem : line->endItem;
    } else {
      caret.itemIndex = caret.itemIndex == kBeforeAll ? 0 : paragraph->ItemCount();
    }
  }
  // An index past the end goes to item 0 of the next paragraph however far it overshoots: with 5
  // items, both 6 and 9 end up there. Index 5 itself is still valid and stays.
  if (caret.itemIndex > paragraph->ItemCount()) {
    if (paragraph->Next()) {
      paragraph = paragraph->Next();
      caret.itemIndex = 0;
    } else {
      caret.itemIndex = paragraph->ItemCount();
    }
  }
  // Going below zero stops at the paragraph's start and does not enter the previous one;
  // StepAcross handles that crossing.
  caret.itemIndex = std::max(0, caret.itemIndex);
  caret.paragraph = paragraph;
  caret.paragraphNumber = paragraph->sequence;
  TextLine* line = nullptr;
  // NextLine can run on into the following paragraph, hence the paragraph test. For lines covering
  // 0 to 10 and 10 to 18, index 10 belongs to the second line, or to the first when afterBreak is
  // set.
  for (TextLine* l = paragraph->firstLine; l && l->paragraph == paragraph; l = NextLine(l)) {
    line = l;
    if (caret.itemIndex < l->endItem || l->lastOfParagraph) break;
    if (caret.itemIndex == l->endItem && caret.afterBreak) break;
  }
  // The flag means something only at the end of the line just found; anywhere else it is dropped
  // so that equal places compare equal.
  if (line && !(caret.afterBreak && caret.itemIndex == line->endItem)) caret.afterBreak = 0;
  if (!line) caret.afterBreak = 0;
  FillCaretFromLine(engine, caret, line);
}

void RefreshCurrentPosition(TextEngine& engine) {
  ResolveCaret(engine, engine.current.anchor);
  ResolveCaret(engine, engine.current.active);
}

// Stricter than comparing items alone: the frame and the side of the line break must match too.
bool IsCaret(const TextPosition& position) {
  const TextCaret &a = position.anchor, &b = position.active;
  return a.frame == b.frame && a.paragraph == b.paragraph && a.itemIndex == b.itemIndex &&
         a.afterBreak == b.afterBreak;
}

namespace {

bool LineEndsAtBreakOrHyphen(const TextLine& line) {
  return !line.lastOfParagraph && LineEndsAtBreak(line);
}

// A hyphenated break offers two stops for one index. With a line ending at 10, stepping right from
// 9 gives 10 with afterBreak, then 10 without it, then 11; stepping left goes through the same
// places in reverse. The caret's line must be current on entry, and the caller resolves it
// afterwards.
void StepCaret(TextEngine& /*engine*/, TextCaret& caret, int32_t delta) {
  TextLine* line = caret.line;
  if (delta < 0) {
    if (line && caret.itemIndex == line->firstItem && !caret.afterBreak) {
      TextLine* previous = PreviousLine(line);
      // The extra stop applies only within a paragraph, so a caret on a paragraph's first line
      // never takes it.
      if (previous && previous->paragraph == caret.paragraph &&
          LineEndsAtBreakOrHyphen(*previous)) {
        caret.afterBreak = 1;
        return;
      }
    }
    caret.afterBreak = 0;
    caret.itemIndex -= 1;
    return;
  }
  if (caret.afterBreak) {
    caret.afterBreak = 0;
    return;
  }
  caret.itemIndex += 1;
  if (line && caret.itemIndex == line->endItem && LineEndsAtBreakOrHyphen(*line))
    caret.afterBreak = 1;
}

}  // namespace

// Mode 0 adds delta to both indexes; other modes take a single step for -1 or 1 and ignore other
// amounts. Both carets are resolved in every case, so a call with delta 0 still renews them after
// an edit.
void AdjustPosition(TextEngine& engine, TextPosition& position, int32_t delta, int mode) {
  if (delta == kAfterAll || delta == kBeforeAll) {
    position.anchor.itemIndex = position.active.itemIndex = delta;
  } else if (mode == 0) {
    if (delta != 0x7FFFFFFE) {
      // Saturating keeps a huge delta from wrapping round; ResolveCaret then brings the index back
      // into range.
      position.anchor.itemIndex = SaturateAdd(position.anchor.itemIndex, delta);
      position.active.itemIndex = SaturateAdd(position.active.itemIndex, delta);
    }
  } else if (delta == -1 || delta == 1) {
    StepCaret(engine, position.anchor, delta);
    StepCaret(engine, position.active, delta);
  }
  ResolveCaret(engine, position.anchor);
  ResolveCaret(engine, position.active);
}

bool FindPositionAtPoint(TextEngine& engine, TextFrame* frame, int32_t x, int32_t y,
                         TextCaret& caret) {
  caret = UnsetCaret(false);
  caret.frame = frame;
  // Set before the test for lines, so a frame without any still hands back its text along with
  // false.
  caret.paragraph = frame->text;
  if (!frame->lines) return false;
  // The pass at which each line's widened box first holds the point, worked out at once.
  auto passOf = [&](const TextLine& line) {
    const Box box = LineBox(line);
    const int64_t dx = std::max<int64_t>({0, int64_t{box.x} - x, int64_t{x} - box.x - box.width});
    const int64_t dy = std::max<int64_t>({0, int64_t{box.y} - y, int64_t{y} - box.y - box.height});
    return std::max(CeilDiv(dx, kWidenX), CeilDiv(dy, kWidenY));
  };
  TextLine* last = LastLine(frame);
  const Box lastBox = LineBox(*last);
  int64_t pass = INT64_MAX;
  for (TextLine* line = frame->lines; line; line = line->Next())
    pass = std::min(pass, passOf(*line));
  const bool below = y >= int64_t{lastBox.y} + lastBox.height;
  // Below the last line no widening is allowed: only lines that really hold the point can be
  // chosen, and otherwise the last line is taken further down.
  if (below) pass = 0;
  TextLine* chosen = nullptr;
  LineHit best;
  double bestDistance = 1e38;
  for (TextLine* line = frame->lines; line; line = line->Next()) {
    if (passOf(*line) > pass) continue;
    const LineHit hit = HitTestLine(engine, *line, x, y);
    // Among the lines reached in the same pass the nearest wins, and the earlier one on a tie.
    if (hit.distance < bestDistance) {
      bestDistance = hit.distance;
      best = hit;
      chosen = line;
    }
  }
  if (!chosen) {
    chosen = last;
    best = HitTestLine(engine, *last, x, y);
  }
  caret.line = chosen;
  caret.frame = chosen->frame;
  caret.paragraph = chosen->paragraph;
  caret.paragraphNumber = chosen->paragraph->sequence;
  caret.itemIndex = best.index;
  caret.afterBreak = best.index == chosen->endItem && !chosen->lastOfParagraph ? 1 : 0;
  caret.frameValue = chosen->frame->sequence;
  caret.lineNumber = chosen->indexInParagraph;
  caret.x = caret.goalX = best.x;
  caret.hostData = engine.host ? engine.host->FrameData(frame->hostData, *frame) : frame->hostData;
  return true;
}

// A paragraph that is no longer live yields a default record. Otherwise the paragraph is stored as
// the chain's head plus a number, which SetCaretFromInfo uses to find it again.
CaretInfo GetCaretInfo(TextEngine& engine, const TextCaret& caret) {
  CaretInfo info;
  TextParagraph* paragraph = caret.paragraph;
  if (!ParagraphLive(engine, paragraph)) return info;
  info.text = ChainHead(paragraph);
  info.frameHostData = caret.frame ? caret.hostData : 0;
  info.paragraphNumber = paragraph->sequence;
  info.itemIndex = caret.itemIndex;
  info.afterBreak = caret.afterBreak;
  // Nothing precedes the caret here, so a paragraph end is reported, with the first run's format.
  if (caret.itemIndex <= 0) {
    info.codeBefore = CODE_PARAGRAPH_END;
    info.itemAdvance = 0;
    info.format = paragraph->runs.front().format;
  } else if (caret.itemIndex > paragraph->ItemCount()) {
    info.codeBefore = 0;
    info.format = LastRunFormat(*paragraph);
  } else {
    const ItemInfo item = GetItemInfo(engine, *paragraph, caret.itemIndex);
    info.codeBefore = item.code;
    info.itemKind = item.kind;
    info.itemAdvance = item.advance;
    info.format = item.format;
  }
  info.x = caret.line ? caret.x : kBeforeAll;
  info.goalX = caret.line ? caret.goalX : kBeforeAll;
  if (info.format) {
    const FormatMeasures measures = MeasuresOf(engine, info.format);
    info.fontRecord = measures.fontRecord;
    info.fontSize = measures.fontSize;
  }
  if (caret.line && IsLive(engine, caret.line, TE_KIND_LINE)) {
    const Box box = LineBox(*caret.line);
    info.lineTop = box.y;
    info.lineHeight = SaturateSub(caret.line->y, caret.line->ascentY);
    info.lineDepth = SaturateSub(caret.line->descentY, caret.line->y);
  }
  info.spaceAdvance = FindSpaceAdvance(*paragraph, caret.itemIndex);
  return info;
}

TextCaret SetCaretFromInfo(TextEngine& engine, const CaretInfo& info) {
  TextCaret caret = UnsetCaret(false);
  if (!ParagraphLive(engine, info.text)) return caret;
  auto* paragraph =
      static_cast<TextParagraph*>(ChainAt(ChainHead(info.text), info.paragraphNumber));
  // The paragraph is looked up by number, so the record still works when the paragraph at that
  // number has been rebuilt, as long as the chain's stored head is live.
  if (!paragraph) return caret;
  caret.paragraph = paragraph;
  // The text may have become shorter since the record was made.
  caret.itemIndex = std::clamp(info.itemIndex, 0, paragraph->ItemCount());
  caret.afterBreak = info.afterBreak;
  ResolveCaret(engine, caret);
  // Resolving has set goalX to the caret's x; the recorded column is put back so that later line
  // moves keep to it.
  if (info.goalX != kBeforeAll && caret.line) caret.goalX = info.goalX;
  return caret;
}

TextCaret CaretAt(TextEngine& engine, TextParagraph* paragraph, int32_t index, bool afterBreak) {
  TextCaret caret;
  caret.paragraph = paragraph;
  caret.itemIndex = index;
  caret.afterBreak = afterBreak ? 1 : 0;
  ResolveCaret(engine, caret);
  return caret;
}

// Visits the selected paragraphs in order with the item range chosen in each. From item 3 of a
// 5-item paragraph to item 2 two paragraphs on, the ranges are 3 to 5, the whole middle one, and 0
// to 2. The next link is read after the visit, so the visitor must not destroy the paragraph it is
// given.
bool ForEachSelectedParagraph(TextEngine& engine, const TextPosition& position,
                              FunctionRef<void(TextParagraph*, int32_t, int32_t)> visit) {
  TextPosition normal = position;
  NormalisePosition(normal);
  TextParagraph* first = normal.anchor.paragraph;
  TextParagraph* last = normal.active.paragraph;
  if (!first || !last || !IsParagraph(engine, first) || !IsParagraph(engine, last)) return false;
  for (TextParagraph* p = first; p; p = p->Next()) {
    visit(p, p == first ? normal.anchor.itemIndex : 0,
          p == last ? normal.active.itemIndex : p->ItemCount());
    if (p == last) break;
  }
  return true;
}

int16_t SelectParagraphByIndex(TextEngine& engine, TextPosition& position, TextParagraph* text,
                               int32_t index) {
  auto* paragraph = static_cast<TextParagraph*>(ChainAt(ChainHead(text), index));
  // An index with no paragraph leaves the position as it was.
  if (!paragraph) return TE_NOTHING_DONE;
  position.anchor = UnsetCaret(false);
  position.anchor.paragraph = paragraph;
  position.anchor.itemIndex = 0;
  position.active = position.anchor;
  position.active.itemIndex = paragraph->ItemCount();
  ResolveCaret(engine, position.anchor);
  ResolveCaret(engine, position.active);
  return TE_OK;
}

}  // namespace crv
