// Composing one line: the items are walked through a table of handlers that keep the running
// widths and record every place where the line could end; when the text no longer fits, or a
// forced break or the paragraph end is met, the best place is chosen and the walk ends.
#include <algorithm>
#include <array>
#include <memory>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

// The scratch of the last composition, fresh again for the next.
thread_local std::unique_ptr<ComposerState> spareComposer;

}  // namespace

// A lease taken while the engine already has a composer lends nothing, so a nested lease shares
// the outer state and only the lease that supplied it takes it away again.
ComposerLease::ComposerLease(TextEngine& engine) : engine_(engine) {
  if (engine.composer) return;
  lent_ = true;
  if (!spareComposer) {
    engine.composer = std::make_unique<ComposerState>();
    return;
  }
  engine.composer = std::move(spareComposer);
  // Rebuilding the object in place reuses its allocation, while no field keeps a value from the
  // last composition.
  std::destroy_at(engine.composer.get());
  std::construct_at(engine.composer.get());
}

// Keeps at most one spare per thread; when one is already there, the returned state is freed.
ComposerLease::~ComposerLease() {
  if (!lent_) return;
  if (!spareComposer)
    spareComposer = std::move(engine_.composer);
  else
    engine_.composer.reset();
}

namespace {

using Handler = StepResult (*)(TextEngine&, TextItem&);

ComposerState& Composer(TextEngine& engine) { return *engine.composer; }

TextItem& CurrentItem(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  return c.paragraph->items[static_cast<size_t>(c.line.item)];
}

void MoveOn(ComposerState& c) { ++c.line.item; }

// Counts the pending spaces at their minimum but not the item about to be added, so a word that is
// too wide is noticed only at the next pending break. By then a candidate beyond the line's end
// exists, which the choosers need for hyphenation. With 1000 available, ink 920, 50 committed and
// 50 pending, 100 exceeds 80 and the line overflows.
bool OverflowsAtMinimum(const ComposerState& c) {
  return int64_t{c.line.committedMin} + c.pendingMin > int64_t{c.available} - c.line.ink;
}

// Leaves the pending spaces out, since they would only trail the line if it ended here.
bool CommittedOverflows(const ComposerState& c) {
  return c.line.committedMin > int64_t{c.available} - c.line.ink;
}

// Ends the walk at the chosen break; a trial walk (hyphenation, forced breaks) only stops.
StepResult Exit(TextEngine& engine) {
  if (engine.composer->trial) return StepResult::BREAK;
  (void)ChooseBreak(engine);
  return StepResult::BREAK;
}

StepResult OnCharacter(TextEngine& engine, TextItem& item) {
  ComposerState& c = Composer(engine);
  if (c.breakPending) {
    // Recorded before CommitPending, so that the candidate's committed widths do not include the
    // spaces that would trail the line.
    RecordBreak(engine, TE_BREAK_WORD);
    if (OverflowsAtMinimum(c)) return Exit(engine);
    CommitPending(c);
  }
  c.line.ink = SaturateAdd(c.line.ink, item.value);
  ++c.line.characters;
  MoveOn(c);
  return StepResult::CONTINUE;
}

// Holds the widths back as pending until something follows the spaces. Only the first space of a
// run counts a word and asks for a break; two spaces of 250 add one word, two spaces and 500 of
// pending normal width.
StepResult OnSpace(TextEngine& engine, TextItem& item) {
  ComposerState& c = Composer(engine);
  const MeasuringState& m = engine.measuring;
  if (c.afterCommit) {
    c.breakPending = true;
    c.afterCommit = false;
    ++c.line.words;
  }
  c.pendingMin = SaturateAdd(c.pendingMin, m.spaceMin);
  c.pendingNormal = SaturateAdd(c.pendingNormal, m.spaceNormal);
  c.pendingMax = SaturateAdd(c.pendingMax, m.spaceMax);
  item.value = m.spaceNormal;
  ++c.line.pendingSpaces;
  ++c.line.spaces;
  MoveOn(c);
  return StepResult::CONTINUE;
}

// Advances like a character but does not count one, so JustifyLine gives the item no letter gap.
StepResult FixedAdvance(TextEngine& engine, int32_t advance) {
  ComposerState& c = Composer(engine);
  if (c.breakPending) {
    RecordBreak(engine, TE_BREAK_WORD);
    if (OverflowsAtMinimum(c)) return Exit(engine);
    CommitPending(c);
  }
  c.line.ink = SaturateAdd(c.line.ink, advance);
  MoveOn(c);
  return StepResult::CONTINUE;
}

StepResult OnFixedSpace(TextEngine& engine, TextItem& item) {
  return FixedAdvance(engine, item.value);
}

StepResult OnOffset(TextEngine& engine, TextItem& item) {
  const StepResult result = FixedAdvance(engine, ScaleBySize(engine.measuring.size, item.value));
  ComposerState& c = Composer(engine);
  // A negative offset can pull the ink left of the line's start; LineExtents widens the box by
  // this value.
  c.leftmost = std::min(c.leftmost, c.line.ink);
  return result;
}

StepResult OnJustifyPoint(TextEngine& engine, TextItem& item) {
  ComposerState& c = Composer(engine);
  if (c.breakPending) {
    RecordBreak(engine, TE_BREAK_WORD);
    if (CommittedOverflows(c)) return Exit(engine);
  }
  CommitPending(c);
  c.afterCommit = true;
  // Takes no width during the walk; AlignLine hands out the slack once the break is known.
  item.value = 0;
  ++c.line.justifyPoints;
  MoveOn(c);
  return StepResult::CONTINUE;
}

StepResult OnHyphen(TextEngine& engine, TextItem& item) {
  ComposerState& c = Composer(engine);
  if (c.breakPending) {
    RecordBreak(engine, TE_BREAK_WORD);
    if (CommittedOverflows(c)) return Exit(engine);
    CommitPending(c);
  }
  c.line.ink = SaturateAdd(c.line.ink, item.value);
  ++c.line.characters;
  MoveOn(c);
  // Recorded after moving on, so that the hyphen stays on this line and the next begins behind it.
  // Breakable does not take this kind for a word boundary, yet NewestFitting can still choose it.
  RecordBreak(engine, TE_BREAK_AFTER_HYPHEN);
  return StepResult::CONTINUE;
}

// Leaves a pending break pending, so the next character still records it. The marker's position is
// worked out by PlaceMarker after the line is aligned.
StepResult OnMarker(TextEngine& engine, TextItem& item) {
  ComposerState& c = Composer(engine);
  item.value = 0;
  c.markerSeen = true;
  MoveOn(c);
  return StepResult::CONTINUE;
}

// Moves past the item before recording, so that the break code belongs to the line it ends. The
// break is still only a candidate: if the text before it does not fit, the chooser takes an
// earlier place.
StepResult ForcedBreak(TextEngine& engine, TextItem& item, uint8_t kind) {
  ComposerState& c = Composer(engine);
  item.value = 0;
  MoveOn(c);
  RecordBreak(engine, kind);
  return Exit(engine);
}

StepResult OnLineBreak(TextEngine& engine, TextItem& item) {
  return ForcedBreak(engine, item, TE_BREAK_FORCED);
}

StepResult OnZeroBreak(TextEngine& engine, TextItem& item) {
  ComposerState& c = Composer(engine);
  // Looking one item ahead relies on the items closing with CODE_END. A break code directly before
  // that end finishes the paragraph instead of opening an empty line.
  const bool atEnd = c.paragraph->items[static_cast<size_t>(c.line.item) + 1].code == CODE_END;
  return ForcedBreak(engine, item, atEnd ? TE_BREAK_END : TE_BREAK_FORCED);
}

StepResult OnBreakKind1(TextEngine& engine, TextItem& item) {
  return ForcedBreak(engine, item, TE_BREAK_CODE11);
}

bool StopsTabMeasure(uint16_t code, uint16_t stopCode) {
  return code == stopCode || code == CODE_END || code == CODE_TAB || code == CODE_LINE_BREAK ||
         code == CODE_FRAME_BREAK || (code >= CODE_BREAK_CENTRE && code <= CODE_BREAK_JUSTIFY) ||
         code == CODE_JUSTIFY_POINT;
}

// Adds up the text that the tab has to move, before it has been walked. Spaces count at the normal
// width of the current format, because their own value is set only when OnSpace reaches them.
int64_t MeasureToTabStop(TextEngine& engine, int32_t first, uint16_t stopCode) {
  const auto& items = engine.composer->paragraph->items;
  int64_t sum = 0;
  for (size_t i = static_cast<size_t>(first); i < items.size(); ++i) {
    const TextItem& item = items[i];
    if (StopsTabMeasure(item.code, stopCode)) break;
    if (item.code == CODE_OFFSET)
      sum += ScaleBySize(engine.measuring.size, item.value);
    else if (item.code == CODE_SPACE)
      sum += engine.measuring.spaceNormal;
    else
      sum += item.value;
  }
  return sum;
}

StepResult OnTab(TextEngine& engine, TextItem& item) {
  ComposerState& c = Composer(engine);
  RecordBreak(engine, TE_BREAK_WORD);
  item.value = 0;
  // Measured from the same origin as the tab stops, hence with startX and indent added to the
  // line's own widths.
  const int64_t position =
      int64_t{c.line.committedNormal} + c.line.ink + c.pendingNormal + c.startX + c.indent;
  const TabStopEntry stop =
      FindTabStop(engine, engine.measuring.format, Saturate<int32_t>(position));
  int64_t w = 0, s = 0;
  const int32_t next = c.line.item + 1;
  // Here w is the width of the text after the tab and s the part of it that goes before the stop:
  // all of it, half of it, the part up to the period, or nothing.
  switch (stop.alignment) {
    case 1: w = s = MeasureToTabStop(engine, next, CODE_END); break;
    case 2:
      w = MeasureToTabStop(engine, next, CODE_END);
      s = static_cast<int64_t>(static_cast<double>(w) * 0.5);
      break;
    case 3:
      w = MeasureToTabStop(engine, next, CODE_END);
      s = MeasureToTabStop(engine, next, CODE_PERIOD);
      break;
    default: break;
  }
  // The tab fills the gap up to the moved text: position 1000, a stop at 3000 and 800 of text
  // before it give a tab of 1200, and the text runs from 2200 to 3000.
  int64_t value = int64_t{stop.position} - s - position;
  if (value < 0) {
    // No room is left before the stop, so the text starts at the current position: with the stop
    // at 3000, position 2500 and s 800, value is -300, s falls to 500 and the tab gets no width.
    s += value;
    value = 0;
  }
  const int64_t used = int64_t{c.line.committedNormal} + c.line.ink + c.pendingNormal;
  // The tab moves to the next line only if this one already holds something; on an empty line it
  // is placed regardless, as the next line would meet the same tab again.
  if (value + w + position > c.available && used > 0) return Exit(engine);
  item.value = Saturate<int32_t>(value);
  MoveOn(c);
  // From here on ink stands for everything up to the text after the tab. The space widths and
  // counts start again at zero, or they would be added twice, and justification reaches only the
  // spaces behind the tab.
  c.line.ink = Saturate<int32_t>(int64_t{stop.position} - s - c.startX - c.indent);
  c.line.committedMin = c.line.committedNormal = c.line.committedMax = 0;
  c.pendingMin = c.pendingNormal = c.pendingMax = 0;
  c.line.words = c.line.spaces = c.line.pendingSpaces = 0;
  c.afterCommit = c.breakPending = true;
  return StepResult::CONTINUE;
}

StepResult OnEnd(TextEngine& engine, TextItem& /*item*/) {
  ComposerState& c = Composer(engine);
  // Trailing spaces are still pending at this point and do not count against the room.
  const int64_t room = int64_t{c.available} - c.line.ink;
  if (c.line.committedMax > room) {
    RecordBreak(engine, TE_BREAK_END);
    if (c.line.committedMin > room) return Exit(engine);
  }
  // The text fits only with narrowed spaces. Leaving through Exit answers BREAK, so ComposeLine
  // justifies such a line instead of treating it as a short last one.
  if (c.line.committedNormal > room) {
    RecordBreak(engine, TE_BREAK_END);
    return Exit(engine);
  }
  RecordBreak(engine, TE_BREAK_END);
  if (c.trial) return StepResult::BREAK;
  // The chooser may still go back to an earlier place; only a break at the end itself means that
  // the paragraph is finished.
  return ChooseBreak(engine) == CODE_END ? StepResult::FITS : StepResult::BREAK;
}

// Filled at compile time with OnCharacter first, so a code without an entry of its own is set as
// an ordinary character.
constexpr std::array<Handler, 256> kHandlers = [] {
  std::array<Handler, 256> table{};
  table.fill(OnCharacter);
  table[CODE_END] = OnEnd;
  table[CODE_MARKER] = OnMarker;
  table[CODE_TAB] = OnTab;
  table[CODE_LINE_BREAK] = OnLineBreak;
  table[CODE_FRAME_BREAK] = OnBreakKind1;
  for (uint16_t code = CODE_BREAK_CENTRE; code <= CODE_BREAK_JUSTIFY; ++code)
    table[code] = OnZeroBreak;
  for (uint16_t code : {23, 28, 29, 30, 31}) table[code] = OnFixedSpace;
  table[CODE_OFFSET] = OnOffset;
  table[CODE_JUSTIFY_POINT] = OnJustifyPoint;
  table[CODE_SPACE] = OnSpace;
  table[CODE_HYPHEN] = OnHyphen;
  return table;
}();

Handler HandlerFor(uint16_t code) {
  if (code < 256) return kHandlers[code];
  // Codes from 0xF700 up act by their low byte: 0xF720 is handled like 0x20.
  if (code >= 0xF700) return kHandlers[code & 0xFF];
  return OnCharacter;
}

FormatHandle PushFormat(TextEngine& engine, int32_t run) {
  ComposerState& c = *engine.composer;
  const FormatHandle format = c.paragraph->runs[static_cast<size_t>(run)].format;
  if (format && format != engine.measuring.format) (void)TESelectFormat(engine, format);
  // A run that begins one item into the line still decides the line's alignment.
  if (c.line.item - c.line.firstItem == 1) c.alignment = engine.measuring.alignment;
  // Past the depth limit the format is selected but not stacked, so it does not count in
  // LineExtents. The entry after the top is cleared as well, so the array needs one place more
  // than the limit.
  if (c.line.depth < kMaxFormatDepth) {
    const MeasuringState& m = engine.measuring;
    c.formats[c.line.depth] = {run,   m.measures.lineHeight, m.leftOverhang, m.ascent, m.descent,
                               format};
    ++c.line.depth;
    c.formats[c.line.depth] = {};
    ++c.line.formatChanges;
    c.line.formatRun = run;
  }
  if (format) c.line.format = format;
  return format;
}

void CheckInlineGraphic(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  TextItem& first = CurrentItem(engine);
  // Only a leading 16 of a format with its own graphic font stands as a box before the text,
  // and only when text follows it: a paragraph of the graphic alone is an empty line.
  const bool alone = c.line.item + 1 >= c.paragraph->ItemCount();
  if (first.code == CODE_GRAPHIC && !alone && (c.alignment & 1) &&
      MeasureInlineGraphicItem(engine, c.startX, c.slot->y, engine.measuring.format,
                               c.graphic.box)) {
    // The graphic is passed over without adding ink; its width reaches the line as the indent that
    // StartLine derives from the box.
    first.flags |= ITEM_LEADING_GRAPHIC;
    MoveOn(c);
    c.graphicActive = true;
    return;
  }
  // A box left from before would make StartLine indent this line.
  c.graphic = {};
  c.graphicActive = false;
}

// Selects the format in force at the first item and works out where the line starts and how much
// room it has. The first line of a paragraph also stacks run 0 and looks for a leading graphic;
// this must precede the indent, which depends on the graphic's box.
void StartLine(TextEngine& engine, int32_t hyphenatedLines) {
  ComposerState& c = *engine.composer;
  LineSlot& slot = *c.slot;
  (void)TESelectFormat(engine, TEFindRunFormat(c.paragraph->runs, c.line.firstItem));
  const FormatMeasures& measures = engine.measuring.measures;
  c.alignment = engine.measuring.alignment;
  c.rightIndent = measures.rightIndent;
  c.startX = slot.x;
  // Counts the hyphenated lines directly before this one: with 0 or 1 hyphenation points are
  // looked up, with 2 they are not. A forced break of a word does not depend on this.
  c.hyphenationAllowed = hyphenatedLines <= 1;
  if (c.lineNumber == 0) {
    (void)PushFormat(engine, 0);
    c.nextRun = 1;
    CheckInlineGraphic(engine);
    c.frame = engine.currentFrame;
    c.previousSlotY = kBeforeAll;
  } else {
    c.graphicActive = false;
  }
  int64_t indent = 0;
  // Slots at the same height share one row, so only the first of them is indented past the
  // graphic. The box is given up once a line lies below it or in another frame.
  if (c.graphic.box.right != 0 && slot.y != c.previousSlotY) {
    if (slot.y > c.graphic.box.bottom || c.frame != engine.currentFrame)
      c.graphic = {};
    else
      indent = int64_t{c.graphic.box.right} - c.startX;
  }
  const FormatMeasures& paragraphMeasures = engine.measuring.measures;
  if ((c.alignment & 1) && c.lineNumber < paragraphMeasures.firstLinesCount)
    indent += paragraphMeasures.firstLinesIndent;
  // Lines after a marker hang at its position, again only in the first slot of a row. ComposeLine
  // forgets the marker at the start of a paragraph.
  if (slot.y != c.previousSlotY && c.markerX != kBeforeAll && c.markerX >= c.startX)
    indent += int64_t{c.markerX} - c.startX;
  c.frame = engine.currentFrame;
  c.previousSlotY = slot.y;
  c.indent = Saturate<int32_t>(indent);
  // With startX 100 and a box reaching to 600, indent is 500; a slot of 3000 with a right indent
  // of 200 then leaves 2300. The result can be zero or less, which ComposeLine checks.
  c.available = Saturate<int32_t>(int64_t{slot.available} - indent - c.rightIndent);
}

int32_t LastItemValue(const ComposerState& c) {
  if (c.line.item <= c.line.firstItem) return 0;
  const TextItem& last = c.paragraph->items[static_cast<size_t>(c.line.item) - 1];
  return last.code >= 32 ? last.value : 0;
}

// Widens the slot's ascent and descent over the formats still stacked for the line and derives its
// box. It must run after RestoreBreak has removed the formats that moved to the next line, and
// after alignment has settled startX and the used width.
void LineExtents(TextEngine& engine, Box& box, int32_t lastValue) {
  ComposerState& c = *engine.composer;
  LineSlot& slot = *c.slot;
  const int32_t ascentBefore = slot.ascent;
  int32_t top = slot.ascent, bottom = slot.descent, overhang = slot.leftOverhang;
  for (size_t d = c.line.depth; d-- > 0;) {
    const FormatEntry& entry = c.formats[d];
    if (entry.lineSpacing > slot.lineSpacing) {
      slot.lineSpacing = entry.lineSpacing;
      slot.tallest = entry.format;
    }
    // Tops are offsets added to slot.y, so the smaller value reaches higher.
    top = std::min(top, entry.top);
    bottom = std::max(bottom, entry.bottom);
    overhang = std::min(overhang, entry.leftOverhang);
  }
  slot.ascent = top;
  slot.descent = bottom;
  box.x = Saturate<int32_t>(int64_t{c.startX} + overhang + c.leftmost);
  box.y = Saturate<int32_t>(int64_t{slot.y} + top);
  box.width = Saturate<int32_t>(int64_t{slot.used} + engine.measuring.rightOverhang - overhang -
                                lastValue - c.leftmost);
  box.height = Saturate<int32_t>(int64_t{bottom} - top);
  if (c.graphicActive) {
    const GraphicBox& g = c.graphic.box;
    const int32_t gTop = std::min<int64_t>(g.top, int64_t{slot.y} + ascentBefore);
    const Box graphic{g.left, gTop, Saturate<int32_t>(int64_t{g.right} - g.left),
                      Saturate<int32_t>(int64_t{g.bottom} - gTop - slot.shift)};
    box = UnionTextRect(box, graphic);
  }
}

// Needs the final space widths and letter spacing, so it runs after justification. With startX
// 200, two letters of 500 and a letter spacing of 10, the marker after them lies at 1220.
void PlaceMarker(TextEngine& engine, int32_t letterSpacing) {
  ComposerState& c = *engine.composer;
  const auto& items = c.paragraph->items;
  int64_t sum = 0;
  bool found = false;
  for (int32_t i = c.line.firstItem; i < c.line.item; ++i) {
    const TextItem& item = items[static_cast<size_t>(i)];
    if (item.code == CODE_MARKER) {
      found = true;
      break;
    }
    if (item.code == CODE_OFFSET)
      sum += ScaleBySize(engine.measuring.size, item.value);
    else if (item.code == CODE_SPACE || items[static_cast<size_t>(i) + 1].code == CODE_SPACE)
      sum += item.value;
    else
      sum += int64_t{item.value} + letterSpacing;
  }
  if (!found) {
    c.markerSeen = false;
    return;
  }
  const int64_t base = c.markerX == kBeforeAll ? 0 : c.markerX;
  c.markerX = Saturate<int32_t>(base + c.startX + sum);
}

}  // namespace

// Turns the held spaces into part of the line once something follows them. Zeroing pendingSpaces
// marks them as inner spaces, which RestoreBreak then leaves in the count and justification may
// stretch.
void CommitPending(ComposerState& c) {
  c.line.committedMin = SaturateAdd(c.line.committedMin, c.pendingMin);
  c.line.committedNormal = SaturateAdd(c.line.committedNormal, c.pendingNormal);
  c.line.committedMax = SaturateAdd(c.line.committedMax, c.pendingMax);
  c.pendingMin = c.pendingNormal = c.pendingMax = 0;
  c.afterCommit = true;
  c.breakPending = false;
  c.line.pendingSpaces = 0;
}

void AppendCandidate(TextEngine& engine, const BreakCandidate& candidate) {
  ComposerState& c = *engine.composer;
  c.candidates[c.count] = candidate;
  if (c.count < kMaxCandidates) {
    ++c.count;
  } else {
    // A full list drops its oldest candidate: with room for three, A B C and a new D become B C D,
    // and count stays. The new entry is first written one past the limit, so the array must have
    // that extra place.
    std::copy(c.candidates.begin() + 1, c.candidates.end(), c.candidates.begin());
  }
}

void RecordBreak(TextEngine& engine, uint8_t kind) {
  ComposerState& c = *engine.composer;
  BreakCandidate candidate = c.line;
  candidate.number = static_cast<int32_t>(c.count);
  // The hyphen's width goes into the candidate only; the running line goes on without it.
  candidate.kind = kind;
  if (kind == TE_BREAK_HYPHENATION)
    candidate.ink = SaturateAdd(candidate.ink, engine.measuring.hyphenAdvance);
  AppendCandidate(engine, candidate);
}

// Pushes the format of a run that starts here before calling the handler, so that the item is
// measured in its own format. The closing item starts no run.
StepResult StepItem(TextEngine& engine) {
  ComposerState& c = *engine.composer;
  TextItem& item = CurrentItem(engine);
  if (c.nextRun < c.paragraph->RunCount() &&
      c.line.item >= c.paragraph->runs[static_cast<size_t>(c.nextRun)].start &&
      item.code != CODE_END) {
    (void)PushFormat(engine, c.nextRun);
    ++c.nextRun;
  }
  // The same item may have been composed before, with other breaks, so the marks of that pass are
  // wiped.
  item.flags &= static_cast<uint8_t>(~(ITEM_LINE_END | ITEM_HYPHEN_TYPE));
  return HandlerFor(item.code)(engine, item);
}

// Composes one line from firstItem and answers the kind of its break. The engine must hold a
// composer state, as ComposerLease provides. The hyphenated-line count, run index and current
// format are carried from line to line through the references, so the lines of a paragraph have to
// be composed in order.
uint8_t ComposeLine(TextEngine& engine, TextParagraph& paragraph, int32_t firstItem,
                    int32_t& itemsOnLine, LineSlot& slot, int32_t lineNumber,
                    int32_t& hyphenatedLines, int32_t& runIndex, FormatHandle& currentFormat,
                    Box& lineBox, int32_t& letterSpacing) {
  ComposerState& c = *engine.composer;
  c.paragraph = &paragraph;
  c.slot = &slot;
  c.lineNumber = lineNumber;
  c.trial = false;
  c.line = {};
  c.line.item = c.line.firstItem = firstItem;
  c.line.format = currentFormat;
  if (firstItem == 0) c.markerX = kBeforeAll;
  // The run in force at the line's first item is pushed again by its first step, so that a run
  // starting exactly there (a taller word wrapped to the line's start) counts in its extents.
  c.nextRun = runIndex;
  lineBox = {slot.x, SaturateAdd(slot.y, slot.ascent), 0, SaturateSub(slot.descent, slot.ascent)};
  slot.used = slot.available;
  c.bounded = slot.available < kUnboundedWidth;
  c.autoWidth = (slot.flags & MODE_AUTO_WIDTH) != 0;
  c.line.kind = TE_BREAK_WORD;
  c.count = 0;
  c.leftmost = 0;
  c.letterSpacing = 0;
  c.markerSeen = false;
  c.hyphenEnd = false;

  StartLine(engine, hyphenatedLines);
  // Without room nothing is taken; TE_BREAK_WORD with zero items tells this case from the empty
  // end of a paragraph, which answers TE_BREAK_END.
  if (c.available <= 0) {
    itemsOnLine = 0;
    return TE_BREAK_WORD;
  }
  c.pendingMin = c.pendingNormal = c.pendingMax = 0;
  c.line.formatChanges = 0;
  // Both start out set, so the first character records a candidate at the line's start, which the
  // choosers use when the first word does not fit.
  c.afterCommit = c.breakPending = true;

  const auto& items = paragraph.items;
  const bool afterLineBreak = firstItem > 0 && items[firstItem - 1].code == CODE_LINE_BREAK;
  // An empty line at the end needs no walk, only alignment and extents. After a line break the
  // walk is taken instead.
  if (items[static_cast<size_t>(c.line.item)].code == CODE_END && !afterLineBreak &&
      c.line.item == firstItem) {
    slot.used = AlignLine(engine);
    slot.x = c.startX;
    itemsOnLine = 0;
    const int32_t before =
        firstItem > 0 && items[firstItem - 1].code >= 32 ? items[firstItem - 1].value : 0;
    LineExtents(engine, lineBox, before);
    return TE_BREAK_END;
  }

  StepResult result = StepResult::CONTINUE;
  while (result == StepResult::CONTINUE) result = StepItem(engine);

  // Stored before the next step overrides it, so the slot keeps the requested alignment even when
  // an automatic width sets the line at the left.
  slot.alignment = c.alignment;
  if (c.autoWidth) c.alignment = ALIGN_LEFT;
  if (result == StepResult::FITS) LineEndAlignment(engine);
  if ((c.alignment & ALIGN_KIND_MASK) == ALIGN_JUSTIFY) {
    // Only a line that reaches the paragraph's end stays at its natural width, unless the format
    // justifies the last line too. A line ended by a forced break is stretched.
    const bool justify = result == StepResult::BREAK || (c.alignment & ALIGN_JUSTIFY_LAST) != 0;
    if (justify) {
      if (c.bounded) JustifyLine(engine);
      slot.used = c.available;
    } else {
      slot.used = Saturate<int32_t>(c.line.Natural());
    }
    // AlignLine adds the indent for the other alignments; this branch does not call it.
    c.startX = SaturateAdd(c.startX, c.indent);
  } else {
    slot.used = AlignLine(engine);
  }
  itemsOnLine = c.line.item - firstItem;
  letterSpacing = c.letterSpacing;
  hyphenatedLines = c.hyphenEnd ? hyphenatedLines + 1 : 0;
  slot.x = c.startX;
  LineExtents(engine, lineBox, LastItemValue(c));
  currentFormat = c.line.format;
  // The run at the break becomes the next line's starting run, after RestoreBreak may have moved
  // the break back.
  runIndex = static_cast<int32_t>(FindRun(paragraph.runs, c.line.item));
  if (c.markerSeen) PlaceMarker(engine, c.letterSpacing);
  if (itemsOnLine > 0) paragraph.items[static_cast<size_t>(c.line.item) - 1].flags |= ITEM_LINE_END;
  return c.line.kind;
}

}  // namespace crv
