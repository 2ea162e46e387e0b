// Edit batches: typed keys applied at the current position with one recomposition, each op
// filled in with what undoes it; and cutting, copying and pasting selections.
#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

// InsertItem keeps at least this many item slots free. With a capacity of 100 and 89 items, one
// more leaves 10 and nothing grows; with 90 items it would leave 9, so the capacity goes up to
// 200.
inline constexpr int32_t kFreeItemSlots = 10;
inline constexpr int32_t kItemIncrement = 100;

// A range test, so the four caret codes must stay contiguous. ApplyEditBatch also indexes its
// kInverse table by these codes, which needs left, right, up and down to be 1 to 4.
bool IsMove(uint16_t code) { return code >= CODE_CARET_LEFT && code <= CODE_CARET_DOWN; }

// Compares paragraph and item only. Two carets on either side of the same line break differ in
// afterBreak alone and do not count as a selection, so typing there deletes nothing.
bool IsSelection(const TextPosition& position) {
  return position.anchor.paragraph != position.active.paragraph ||
         position.anchor.itemIndex != position.active.itemIndex;
}

// Fills the op with what would put the item back, then deletes it. The code, value and format have
// to be read first, because the deletions shift both the items and the runs that cover them.
void RemoveItem(TextEngine& engine, TextParagraph* paragraph, int32_t at, EditOp& op) {
  const TextItem removed = paragraph->items[static_cast<size_t>(at)];
  op.inverse = removed.code;
  // Fixed spaces and offsets are the two codes whose insertion reads op.value; for other codes the
  // value is not needed to undo the removal.
  op.value = removed.code == CODE_FIXED_SPACE || removed.code == CODE_OFFSET ? removed.value : 0;
  op.format = TEFindRunFormat(paragraph->runs, at);
  DeleteItems(paragraph->items, at, at + 1);
  DeleteRunRange(paragraph->runs, at, at + 1, paragraph->ItemCount());
  RemeasureAround(engine, *paragraph, at);
}

void InsertItem(TextEngine& engine, TextParagraph* paragraph, int32_t at, TextItem item,
                FormatHandle format) {
  if (paragraph->itemCapacity - (paragraph->ItemCount() + 1) < kFreeItemSlots)
    paragraph->itemCapacity = SaturateAdd(paragraph->itemCapacity, kItemIncrement);
  // Formatting one item in the middle of a run splits that run in three, which takes two more run
  // entries.
  if (format) paragraph->runCapacity = SaturateAdd(paragraph->runCapacity, 2);
  paragraph->items.insert(paragraph->items.begin() + at, item);
  GrowCapacity(paragraph->itemCapacity, paragraph->ItemCount() + 1, kItemIncrement);
  // The new item extends the run before it.
  ShiftRuns(paragraph->runs, at, 1);
  // An item inserted at 0 has no run before it to extend. Pinning the first run to 0 makes that
  // run cover the new item.
  paragraph->runs.front().start = 0;
  NormaliseRuns(paragraph->runs, paragraph->ItemCount());
  if (format && format != TEFindRunFormat(paragraph->runs, at))
    SetRunFormat(paragraph->runs, paragraph->runCapacity, paragraph->ItemCount(), at, at + 1,
                 format);
  // A sized space that opens the paragraph takes its width from the format in force at item 0.
  // That format is selected first because CharAdvance is given only a code; if selecting fails,
  // the value stays as inserted.
  if (at == 0 && item.code >= CODE_DIGIT_SPACE && item.code <= CODE_EM_SPACE &&
      TESelectFormat(engine, TEFindRunFormat(paragraph->runs, 0)) == TE_OK)
    paragraph->items[0].value = CharAdvance(engine, item.code);
  RemeasureAround(engine, *paragraph, at);
}

// Applies an item-level op at index `i`; the result is the caret's delta.
int32_t ApplyItemEdit(TextEngine& engine, TextParagraph* paragraph, int32_t i, EditOp& op) {
  auto& items = paragraph->items;
  const int32_t count = paragraph->ItemCount();
  // The cases below read the items at i - 1 and i. After the clamp their own tests against 0 and
  // count are enough to keep those reads in bounds.
  i = std::clamp(i, 0, count);
  int32_t delta = 0;
  switch (op.code) {
    case CODE_HYPHEN_POINT:
      // A hyphen point is a flag on the item before the caret, not an item of its own, so the item
      // count and the delta stay as they are.
      if (i > 0) items[static_cast<size_t>(i) - 1].flags |= ITEM_HYPHEN_POINT;
      op.inverse = op.flag ? CODE_DELETE_FORWARD : CODE_DELETE_BACKWARD;
      break;
    case CODE_DELETE_BACKWARD: {
      if (i == 0) break;
      TextItem& before = items[static_cast<size_t>(i) - 1];
      // When the item before the caret carries both a hyphen point and a line end, a backspace
      // takes away just the hyphen point and leaves the item. A second backspace then removes the
      // item itself.
      if ((before.flags & ITEM_HYPHEN_POINT) && (before.flags & ITEM_LINE_END)) {
        before.flags &= static_cast<uint8_t>(~ITEM_HYPHEN_POINT);
        op.inverse = CODE_HYPHEN_POINT;
        break;
      }
      RemoveItem(engine, paragraph, i - 1, op);
      delta = -1;
      break;
    }
    case CODE_DELETE_FORWARD:
      if (i >= count) break;
      RemoveItem(engine, paragraph, i, op);
      // The flag makes the inverse insertion leave the caret in front of the item. Deleting 'x'
      // forward at 3 gives the inverse 'x' with flag 1; inserting it at 3 yields delta 0, so the
      // caret is back at 3.
      op.flag = 1;
      break;
    case CODE_FIXED_SPACE:
    case CODE_OFFSET: {
      const int32_t inverseValue = op.value;
      // Adjacent spaces or offsets of the same code are merged instead of stacked. The item at the
      // caret is tried first, then the one before it; -1 means there is nothing to merge with.
      int32_t target = -1;
      if (i < count && items[static_cast<size_t>(i)].code == op.code)
        target = i;
      else if (i > 0 && items[static_cast<size_t>(i) - 1].code == op.code)
        target = i - 1;
      if (target >= 0) {
        TextItem& item = items[static_cast<size_t>(target)];
        // Amounts add up: an offset of -2 with an op of 5 becomes 3, and with an op of 2 it
        // becomes 0 and the item is removed.
        item.value = SaturateAdd(item.value, op.value);
        if (item.value == 0) {
          DeleteItems(items, target, target + 1);
          DeleteRunRange(paragraph->runs, target, target + 1, paragraph->ItemCount());
          // The caret moves back only when the removed item stood before it; an item at the caret
          // leaves the index unchanged.
          if (target < i) delta = -1;
        }
        RemeasureAround(engine, *paragraph, target);
      } else {
        InsertItem(engine, paragraph, i, {op.code, 0, 0, op.value}, op.format);
        delta = op.flag ? 0 : 1;
      }
      // An offset is undone by the opposite offset: an op of 4 is turned into -4, and the merge
      // above brings the two to zero and drops the item.
      if (op.code == CODE_OFFSET) {
        op.inverse = CODE_OFFSET;
        op.value = -inverseValue;
      } else {
        op.inverse = op.flag ? CODE_DELETE_FORWARD : CODE_DELETE_BACKWARD;
      }
      break;
    }
    default: {
      uint16_t code = op.code;
      // Codes whose plain form is below 32 are stored in that plain form; other codes keep all
      // their bits.
      if (PlainCode(code) < 32) code = PlainCode(code);
      InsertItem(engine, paragraph, i, {code, 0, 0, 0}, op.format);
      delta = op.flag ? 0 : 1;
      op.inverse = op.flag ? CODE_DELETE_FORWARD : CODE_DELETE_BACKWARD;
      break;
    }
  }
  paragraph->stateFlags |= STATE_CHANGED;
  return delta;
}

void Collapse(TextEngine& engine, TextPosition& position, TextParagraph* paragraph, int32_t index) {
  position.anchor = position.active = CaretAt(engine, paragraph, index);
}

// A start paragraph that is null or no longer live counts as nothing to do and reports success, so
// callers can pass what they have tracked without testing it.
int16_t Recompose(TextEngine& engine, TextParagraph* from) {
  if (!from || !IsParagraph(engine, from)) return TE_OK;
  return RecomposeFrom(engine, nullptr, from, nullptr);
}

// A horizontal caret step that crosses paragraph ends.
bool StepAcross(TextEngine& engine, TextPosition& position, int direction) {
  TextCaret& caret = position.active;
  TextParagraph* paragraph = caret.paragraph;
  // With afterBreak set the caret sits at the end of a line, not at the paragraph's start, so it
  // must not leave the paragraph yet.
  if (direction < 0 && caret.itemIndex == 0 && !caret.afterBreak) {
    if (!paragraph->Previous()) return false;
    Collapse(engine, position, paragraph->Previous(), paragraph->Previous()->ItemCount());
    return true;
  }
  if (direction > 0 && caret.itemIndex >= paragraph->ItemCount()) {
    if (!paragraph->Next()) return false;
    Collapse(engine, position, paragraph->Next(), 0);
    return true;
  }
  position.anchor = position.active;
  // Mode 1 selects the step that stops on both sides of a hyphenated line break, where mode 0
  // would simply add to the item index.
  AdjustPosition(engine, position, direction, 1);
  return true;
}

// Gives the line's place in its frame counted from 1, or -1 when the caret has no line or the line
// is not in the frame's list. The caret must be resolved first, since line and frame are read as
// stored.
int32_t CaretLineNumber(const TextCaret& caret) {
  if (!caret.line || !caret.frame) return -1;
  int32_t number = 1;
  for (TextLine* line = caret.frame->lines; line; line = line->Next(), ++number)
    if (line == caret.line) return number;
  return -1;
}

}  // namespace

// Splits and joins are handled here; other ops fall through to ApplyItemEdit. After a split or
// join, paragraph and index name the caret's new place and structureChanged is set; otherwise they
// are left alone and the caller moves the caret by delta. An op with nothing to delete is marked
// done and still returns TE_OK.
int16_t ApplyEditOp(TextEngine& engine, TextParagraph*& paragraph, int32_t& index, EditOp& op,
                    int32_t& delta, bool& structureChanged, bool /*deletedSelection*/) {
  delta = 0;
  structureChanged = false;
  switch (op.code) {
    case CODE_PARAGRAPH_SPLIT: {
      int32_t at = index;
      TextParagraph* tail = SplitParagraph(engine, paragraph, at);
      // Without the flag the caret follows the text into the new paragraph. With it the caret
      // stays at the end of the first half, which is what undoing a forward join needs.
      if (!op.flag) {
        paragraph = tail;
        index = 0;
      }
      op.inverse = op.flag ? CODE_DELETE_FORWARD : CODE_DELETE_BACKWARD;
      structureChanged = true;
      return TE_OK;
    }
    case CODE_DELETE_BACKWARD:
      if (index > 0) break;
      if (TextParagraph* previous = paragraph->Previous()) {
        // index goes in by reference because the batch next places the caret at that index of the
        // joined paragraph.
        JoinParagraphs(engine, previous, paragraph, index);
        paragraph = previous;
        op.inverse = CODE_PARAGRAPH_SPLIT;
        structureChanged = true;
      } else {
        op.done = 1;
      }
      return TE_OK;
    case CODE_DELETE_FORWARD:
      if (index < paragraph->ItemCount()) break;
      if (TextParagraph* next = paragraph->Next()) {
        // A separate index is passed so that the join cannot move the caret: a forward delete
        // leaves it where it was.
        int32_t at = 0;
        JoinParagraphs(engine, paragraph, next, at);
        op.flag = 1;
        op.inverse = CODE_PARAGRAPH_SPLIT;
        structureChanged = true;
      } else {
        op.done = 1;
      }
      return TE_OK;
    default: break;
  }
  delta = ApplyItemEdit(engine, paragraph, index, op);
  // The marked range reaches one item to each side of the caret, so it covers the neighbour on
  // whichever side was changed.
  if (op.code == CODE_DELETE_BACKWARD || op.code == CODE_DELETE_FORWARD ||
      op.code == CODE_FIXED_SPACE || op.code == CODE_OFFSET)
    MarkLinesOfRange(paragraph, index - 1, index + 1);
  paragraph->stateFlags |= STATE_CHANGED;
  return TE_OK;
}

// Sorts the two ends, removes the text between them and leaves a caret at the start. With "ab|cd"
// and "ef|g" the result is the single paragraph "abg" with the caret at 2. Passing recompose as
// false leaves the lines out of date, so the caller must compose before relying on them.
int16_t DeleteSelection(TextEngine& engine, TextPosition& position, bool recompose) {
  NormalisePosition(position);
  TextParagraph* first = position.anchor.paragraph;
  TextParagraph* last = position.active.paragraph;
  if (!first || !last || !IsParagraph(engine, first) || !IsParagraph(engine, last))
    return TE_ERR_BAD_OBJECT;
  const int32_t from = position.anchor.itemIndex, to = position.active.itemIndex;
  if (first == last) {
    (void)DeleteParagraphItems(engine, first, from, to);
  } else {
    (void)DeleteParagraphItems(engine, first, from, first->ItemCount());
    for (TextParagraph* p = first->Next(); p && p != last;) {
      // The link is read before the paragraph is destroyed.
      TextParagraph* next = p->Next();
      UnlinkParagraph(engine, p);
      DestroyParagraph(engine, p);
      p = next;
    }
    (void)DeleteParagraphItems(engine, last, 0, to);
    // The index from the join is not used; the caret goes to the selection's start instead.
    int32_t index = 0;
    JoinParagraphs(engine, first, last, index);
  }
  Collapse(engine, position, first, from);
  if (recompose) return Recompose(engine, first);
  return TE_OK;
}

// Builds a new chain with one paragraph per selected paragraph, the first and last cut to the
// selected range. The validity check comes before the first visit, so on TE_ERR_BAD_OBJECT nothing
// has been copied and *text is untouched.
int16_t CopySelection(TextEngine& engine, const TextPosition& position, TextParagraph** text) {
  TextParagraph* head = nullptr;
  TextParagraph* tail = nullptr;
  const bool valid =
      ForEachSelectedParagraph(engine, position, [&](TextParagraph* p, int32_t from, int32_t to) {
        TextParagraph* copy = CopyParagraphRange(engine, *p, from, to);
        if (tail)
          InsertAfter(tail, copy);
        else
          head = copy;
        tail = copy;
      });
  if (!valid) return TE_ERR_BAD_OBJECT;
  if (head) NumberParagraphs(head);
  *text = head;
  return TE_OK;
}

int16_t CutSelection(TextEngine& engine, TextPosition& position, TextParagraph** text) {
  ResolveCaret(engine, position.anchor);
  ResolveCaret(engine, position.active);
  // The copy is taken before anything is deleted, so if it fails the text is still whole.
  if (const int16_t status = CopySelection(engine, position, text)) return status;
  const int16_t status = DeleteSelection(engine, position, true);
  // DeleteSelection placed the caret before composing, so its line, frame and x have to be looked
  // up again in the new lines.
  ResolveCaret(engine, position.anchor);
  ResolveCaret(engine, position.active);
  return status;
}

// Inserts a copy of the whole chain that text belongs to, starting from its head, and leaves the
// given chain as it was. Both position ends must already be collapsed and resolved; only the
// anchor is read.
int16_t InsertTextAt(TextEngine& engine, TextPosition& position, TextParagraph* text) {
  TextParagraph* paragraph = position.anchor.paragraph;
  int32_t index = position.anchor.itemIndex;
  TextParagraph* copy = nullptr;
  (void)CopyParagraphChain(engine, &copy, ChainHead(text));
  // Items without a format take the one in force at the insertion point.
  const FormatHandle here = TEFindRunFormat(paragraph->runs, std::max(0, index - 1));
  for (TextParagraph* p = copy; p; p = p->Next()) {
    // Runs with their own format keep it. The bound stops one short of the end, so the last run
    // entry is not filled in.
    for (size_t i = 0; i + 1 < p->runs.size(); ++i)
      if (!p->runs[i].format) p->runs[i].format = here;
    NormaliseRuns(p->runs, p->ItemCount());
  }
  // The insertion may move paragraph on to a later one, while composition has to start where the
  // text first changed.
  TextParagraph* start = paragraph;
  const int16_t status = InsertTextInParagraph(engine, &paragraph, copy, index);
  // Released before the status is tested, so the copy is freed on failure as well.
  DestroyParagraphChain(engine, copy);
  if (status) return status;
  Collapse(engine, position, paragraph, index);
  return Recompose(engine, start);
}

// Works on a copy of the position that is written back only at the end, and fills each op in place
// with its inverse. Edits are gathered and composed once, from the earliest paragraph touched,
// except that a move forces composition first. For a, b, caret left, c the text is composed twice:
// before the move and at the end.
int16_t ApplyEditBatch(TextEngine& engine, TextPosition& position, std::span<EditOp> ops) {
  if (!PositionValid(engine, &position)) return TE_ERR_BAD_OBJECT;
  ResetUpdateList(engine);
  TextPosition pos = position;
  ResolveCaret(engine, pos.anchor);
  ResolveCaret(engine, pos.active);
  NormalisePosition(pos);
  if (!pos.anchor.paragraph) return TE_ERR_BAD_OBJECT;
  // Taken before any edit, because composition may replace the lines; the redraw range below runs
  // from this line to the caret's final one.
  const int32_t lineBefore = CaretLineNumber(pos.anchor);
  TextFrame* frameBefore = pos.anchor.frame;
  TextParagraph* earliest = nullptr;
  auto touch = [&](TextParagraph* p) {
    earliest = static_cast<TextParagraph*>(EarlierInChain(earliest, p));
  };
  bool structureChanged = false;
  bool deletedSelection = false;
  // The first op decides what happens to a selection: an edit replaces it, while a move leaves its
  // text in place.
  if (IsSelection(pos) && !ops.empty()) {
    if (!IsMove(ops.front().code)) {
      if (const int16_t status = DeleteSelection(engine, pos, false)) return status;
      deletedSelection = true;
      touch(pos.anchor.paragraph);
    } else if (ops.front().code == CODE_CARET_RIGHT || ops.front().code == CODE_CARET_DOWN) {
      // Moves to the right or down start from the selection's end.
      pos.anchor = pos.active;
    }
  }
  for (EditOp& op : ops) {
    // Ops that had no effect are marked done, so running the same batch again passes over them.
    if (op.done) continue;
    TextParagraph* paragraph = pos.active.paragraph;
    const int32_t index = pos.active.itemIndex;
    if (IsMove(op.code)) {
      // Caret steps read the composed lines, so pending edits must be laid out before moving.
      // earliest is kept, and the composition at the end still starts early enough for all edits.
      if (structureChanged || earliest) {
        (void)Recompose(engine, earliest);
        structureChanged = false;
        ResolveCaret(engine, pos.anchor);
        ResolveCaret(engine, pos.active);
      }
      // A flagged move already holds the caret it started from, so it is restored exactly instead
      // of stepping. The first run fills in that record and sets the flag.
      if (op.flag) {
        pos.anchor = pos.active = SetCaretFromInfo(engine, op.caret);
        continue;
      }
      op.caret = GetCaretInfo(engine, pos.active);
      op.flag = 1;
      bool moved = false;
      if (op.code == CODE_CARET_LEFT || op.code == CODE_CARET_RIGHT) {
        moved = StepAcross(engine, pos, op.code == CODE_CARET_LEFT ? -1 : 1);
      } else {
        TextPosition target = pos;
        // 6 and 7 are the line-up and line-down codes of MovePosition.
        moved = MovePosition(engine, target, op.code == CODE_CARET_UP ? 6 : 7) == TE_OK;
        if (moved) pos = target;
      }
      if (!moved) op.done = 1;
      static constexpr uint16_t kInverse[] = {0, CODE_CARET_RIGHT, CODE_CARET_LEFT, CODE_CARET_DOWN,
                                              CODE_CARET_UP};
      op.inverse = kInverse[op.code];
      continue;
    }
    touch(paragraph);
    // A backspace at item 0 joins this paragraph to the one before, so composition must be able to
    // start from there.
    if (paragraph->Previous()) touch(paragraph->Previous());
    TextParagraph* at = paragraph;
    int32_t atIndex = index, delta = 0;
    bool joinedOrSplit = false;
    if (const int16_t status =
            ApplyEditOp(engine, at, atIndex, op, delta, joinedOrSplit, deletedSelection))
      return status;
    structureChanged |= joinedOrSplit;
    // After a split or join the caret may belong to another paragraph and is built anew; otherwise
    // shifting the index by delta is enough.
    if (joinedOrSplit) {
      Collapse(engine, pos, at, atIndex);
    } else {
      pos.anchor = pos.active;
      AdjustPosition(engine, pos, delta, 0);
    }
  }
  int16_t status = TE_OK;
  if (earliest) status = Recompose(engine, earliest);
  ResolveCaret(engine, pos.anchor);
  ResolveCaret(engine, pos.active);
  if (TextFrame* frame = pos.active.frame) {
    const int32_t lineAfter = CaretLineNumber(pos.active);
    const auto first = static_cast<uint16_t>(std::max(1, std::min(lineBefore, lineAfter)));
    const auto last = static_cast<uint16_t>(std::max({1, lineBefore, lineAfter}));
    if (engine.updateCount == 0) (void)SetUpdateEntry(engine, frame);
    (void)MarkCaretUpdate(engine, frame, first, last);
    // When the caret has left its frame, the old one is marked too. It is looked up first because
    // composition may have removed it.
    if (frameBefore && frameBefore != frame && FindFrame(engine, frameBefore))
      (void)MarkCaretUpdate(engine, frameBefore, first, last);
  }
  EndUpdateList(engine);
  position = pos;
  position.magic = kPositionMagic;
  (void)SetCurrentPosition(engine, pos);
  return status;
}

// The edits run on a copy, since *position may itself point at engine.current. On return it does
// point there, so the host sees the engine's own record, which later calls overwrite. updates may
// be null.
int16_t TEApplyEdits(TextEngine& engine, const TextPosition** position, std::span<EditOp> ops,
                     const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (!position || !PositionValid(engine, *position)) return TE_ERR_BAD_OBJECT;
    TextPosition working = **position;
    const int16_t status = ApplyEditBatch(engine, working, ops);
    *position = &engine.current;
    if (updates) *updates = UpdateList(engine);
    return status;
  });
}

int16_t TECutSelection(TextEngine& engine, const TextPosition** position, TextParagraph** text,
                       const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (!position || !PositionValid(engine, *position) || !text) return TE_ERR_BAD_OBJECT;
    TextPosition working = **position;
    // CutSelection does not clear the update list itself, unlike ApplyEditBatch, so it is cleared
    // here.
    ResetUpdateList(engine);
    const int16_t status = CutSelection(engine, working, text);
    (void)SetCurrentPosition(engine, working);
    *position = &engine.current;
    if (updates) *updates = UpdateList(engine);
    return status;
  });
}

int16_t TECopySelection(TextEngine& engine, const TextPosition* position, TextParagraph** text) {
  return GuardedCall([&]() -> int16_t {
    if (!PositionValid(engine, position) || !text) return TE_ERR_BAD_OBJECT;
    return CopySelection(engine, *position, text);
  });
}

int16_t TEPasteText(TextEngine& engine, const TextPosition** position, TextParagraph* text,
                    const FrameUpdate** updates) {
  return GuardedCall([&]() -> int16_t {
    if (!position || !PositionValid(engine, *position)) return TE_ERR_BAD_OBJECT;
    // Checked before the selection is deleted, so a bad text argument costs the host nothing.
    if (!IsParagraph(engine, text)) return TE_ERR_BAD_OBJECT;
    TextPosition working = **position;
    ResolveCaret(engine, working.anchor);
    ResolveCaret(engine, working.active);
    ResetUpdateList(engine);
    // Composition is put off here because InsertTextAt composes from the same paragraph once the
    // new text is in.
    if (IsSelection(working))
      if (const int16_t status = DeleteSelection(engine, working, false)) return status;
    const int16_t status = InsertTextAt(engine, working, text);
    (void)SetCurrentPosition(engine, working);
    *position = &engine.current;
    if (updates) *updates = UpdateList(engine);
    return status;
  });
}

}  // namespace crv
