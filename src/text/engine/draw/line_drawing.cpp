// The drawing pass: a composed line's items become glyph entries with advances, grouped into
// runs of one format and one character variant, each handed to the host's glyph output.
#include <algorithm>

#include "base/arithmetic.h"
#include "text/engine/engine_internal.h"

namespace crv {

namespace {

// Checked after an entry is added, so a run can reach this size; DrawLine reserves a little more
// to avoid growing the vector.
inline constexpr size_t kFlushAt = 200;
inline constexpr uint16_t kVerticalLayout = 3;

// Gathers glyph entries that share one state and hands them to the host. state.x and state.y are
// the start of the pending run, not the pen: the pen is that start plus the advances in glyphs.
// Anything that changes the state must therefore flush first. The entries live in the engine's
// scratch vector, which DrawLine clears, so one line per engine is drawn at a time.
struct RunDrawer {
  TextEngine& engine;
  TextLine& line;
  void* context;
  bool vertical;
  GlyphRunState state;
  std::vector<GlyphEntry>& glyphs;
  int16_t result = 0;

  void Add(uint16_t code, int32_t advance) {
    glyphs.push_back(vertical ? GlyphEntry{code, 0, advance} : GlyphEntry{code, advance, 0});
  }

  // Moves the start past the run even when there is no host, so positions stay right. An empty run
  // is skipped, which lets callers flush freely.
  void Flush() {
    if (glyphs.empty()) return;
    int64_t dx = 0, dy = 0;
    for (const GlyphEntry& glyph : glyphs) dx += glyph.dx, dy += glyph.dy;
    if (engine.host)
      result = engine.host->DrawGlyphRun(context, glyphs, state.x, state.y, state, line);
    state.x = Saturate<int32_t>(state.x + dx);
    state.y = Saturate<int32_t>(state.y + dy);
    glyphs.clear();
  }

  // Moves the next run's start along the line's direction.
  void MoveAlong(int32_t at) { (vertical ? state.y : state.x) = at; }

  void FlushIfFull() {
    if (glyphs.size() >= kFlushAt) Flush();
  }

  // A null format keeps the one already being measured. The size and horizontal scale are
  // overwritten, so an active variant has to be applied again afterwards.
  void TakeFormat(FormatHandle format) {
    if (format && format != engine.measuring.format) (void)TESelectFormat(engine, format);
    state.format = engine.measuring.format;
    state.fontRecord = engine.measuring.measures.fontRecord;
    state.size = engine.measuring.size;
    state.horizontalScale = engine.measuring.horizontalScale;
    state.slant = engine.measuring.slant;
  }

  // Works from the measured size and the baseline rather than the current state, so repeated calls
  // do not add up. Size 12000 with a yScale of 5000 gives 6000; a shift of 300 moves the run 300 *
  // 12 = 3600 off the baseline, across the line's direction.
  void TakeVariant(uint16_t variant, int32_t baseline) {
    state.variant = variant;
    const VariantPreset preset = VariantOf(variant);
    const int32_t size = engine.measuring.size;
    state.size = SaturateRound<int32_t>(static_cast<double>(size) * preset.yScale / 10000.0);
    state.horizontalScale = SaturateRound<int32_t>(1000.0 * preset.xScale / 10000.0);
    const int64_t shift = int64_t{preset.shift} * static_cast<int64_t>(size / 1000);
    if (vertical)
      state.x = Saturate<int32_t>(int64_t{baseline} - shift);
    else
      state.y = Saturate<int32_t>(int64_t{baseline} - shift);
  }
};

// Leaders from the current position to the tab's end.
void LayLeaders(RunDrawer& drawer, uint16_t leader, uint8_t kind, int32_t advance,
                int32_t letterSpacing, int32_t alternation) {
  TextEngine& engine = drawer.engine;
  const int64_t start = drawer.vertical ? drawer.state.y : drawer.state.x;
  int64_t pending = 0;
  for (const GlyphEntry& glyph : drawer.glyphs) pending += drawer.vertical ? glyph.dy : glyph.dx;
  // The true pen position, taken before any leader is added, because FlushIfFull later moves the
  // state.
  const int64_t from = start + pending;
  const int64_t to = from + advance;
  const int64_t d = to - from;
  int64_t w = CharAdvance(engine, leader);
  (void)letterSpacing;
  if (leader <= 32 || advance <= 0 || w <= 0 || d < w) {
    // A leader of no width never fills the gap: the tab is one blank.
    drawer.Add(' ', advance);
    return;
  }
  int64_t o = 0, r = 0;
  switch (kind) {
    case 0:
    case 1:
      // Leaders sit on multiples of their width, so they line up from one line to the next. With
      // from 130, to 420 and w 50, o is 20 and r is 20, and five leaders fill 150 to 400.
      o = FloorMod(from, w) ? w - FloorMod(from, w) : 0;
      r = FloorMod(to, w);
      // Every other line of the paragraph shifts by half a leader. In the same example o becomes
      // 45 and r -5, leaving space for four leaders.
      if (kind == 1 && (alternation & 1)) o += w / 2, r -= w / 2;
      break;
    // The leaders start right at the pen and the remainder falls at the end; the default case puts
    // it in front instead.
    case 2: r = d % w; break;
    case 4:
      // Widens each leader to use up the remainder. For d 290 and w 50, five leaders share the 40
      // left over, so w becomes 58 and they fill the gap exactly.
      if (w < d) w += (d % w) / (d / w);
      break;
    default: o = d % w; break;
  }
  if (o + r > d || w <= 0) {
    drawer.Add(' ', advance);
    return;
  }
  if (o) drawer.Add(' ', static_cast<int32_t>(o));
  int64_t filled = o;
  // An alternating line shifts its leaders by half a leader: the last one still ends inside the
  // gap, so that the text after the tab starts where the tab ends.
  while (filled + w <= d - std::max<int64_t>(r, 0)) {
    drawer.Add(leader, static_cast<int32_t>(w));
    filled += w;
    drawer.FlushIfFull();
  }
  // What the leaders leave uncovered becomes one closing blank. With kind 4 and d 293, five
  // leaders of 58 leave 3.
  if (d - filled > 0) drawer.Add(' ', static_cast<int32_t>(d - filled));
}

}  // namespace

// Turns a typed character into an item code or an editing command. Control characters outside the
// listed ones become a period, so 7 gives CODE_PERIOD; from 32 upward the character is kept.
uint16_t MapCharToItem(uint16_t character) {
  if (character == 3 || character == 13) return CODE_PARAGRAPH_SPLIT;
  if (character == 8) return CODE_DELETE_BACKWARD;
  switch (character) {
    case 9:
    case 10:
    case 14:
    case 16:
    case 18:
    case 27: return character;
    default: return character < 32 ? uint16_t{CODE_PERIOD} : character;
  }
}

// Changes only the character that is drawn; DrawLine takes the advance from the item.
uint16_t ItemDisplayChar(uint16_t code) {
  if ((code >= 8 && code <= 11) || (code >= 19 && code <= 25) || (code >= 28 && code <= 31))
    return CODE_SPACE;
  // A soft hyphen always draws as '-'.
  if (code == CODE_SOFT_HYPHEN) return CODE_HYPHEN;
  return code;
}

// Walks the line's items and starts a new run at each change of format or variant. Returns 0
// without drawing if the line has no paragraph known to the engine, and otherwise what the host
// returned for the last run.
int16_t DrawLine(TextEngine& engine, TextLine& line, void* context, uint16_t direction) {
  TextParagraph* paragraph = line.paragraph;
  if (!paragraph || !IsParagraph(engine, paragraph)) return 0;
  std::vector<GlyphEntry>& scratch = engine.drawScratch;
  scratch.clear();
  scratch.reserve(kFlushAt + 10);
  RunDrawer drawer{engine, line, context, direction == kVerticalLayout, {}, scratch};
  const auto& items = paragraph->items;
  const auto& runs = paragraph->runs;
  // Both ends are clamped to the paragraph, and end is never below first, so the loop stays within
  // the items.
  const int32_t first = std::clamp(line.firstItem, 0, paragraph->ItemCount());
  const int32_t end = std::clamp(line.endItem, first, paragraph->ItemCount());
  size_t run = FindRun(runs, first);
  drawer.TakeFormat(runs[run].format);
  const int32_t baseline = SaturateAdd(line.y, line.offset);
  drawer.state.x = line.x;
  drawer.state.y = baseline;
  // In vertical layout the baseline is an x position and the line advances along y.
  if (drawer.vertical) std::swap(drawer.state.x, drawer.state.y);
  int32_t i = first;
  int32_t lastDrawn = -1;
  const bool leadingGraphic = first < end && items[first].code == CODE_GRAPHIC &&
                              (items[first].flags & ITEM_LEADING_GRAPHIC);
  if (leadingGraphic) {
    while (i < end && items[i].code == CODE_GRAPHIC) ++i;
    lastDrawn = i - 1;
    if (i < end) {
      // The composer indented the line past the graphic and united its box with the line's:
      // the graphic is drawn at the box's left, and the text from the line's start.
      const int32_t graphicX = std::min(LineBox(line).x, line.x);
      GraphicBox box;
      if (MeasureInlineGraphicItem(engine, graphicX, baseline, drawer.state.format, box)) {
        drawer.MoveAlong(graphicX);
        drawer.Add(CODE_GRAPHIC, SaturateSub(box.right, box.left));
        // The flush must come before the pen moves to line.x; otherwise the graphic would be drawn
        // there and its width would push the text along.
        drawer.Flush();
        drawer.MoveAlong(line.x);
      }
    }
  }
  // A line that holds only its leading graphic, broken after it, draws neither it nor a hyphen.
  const bool graphicOnly = leadingGraphic && i == end;
  const int32_t letterSpacing = line.letterSpacing;
  for (; i < end; ++i) {
    // The run index stops two short of the table's size, so the last entry is never taken as a
    // format. The inner loop steps over runs that contain no drawn item.
    if (run + 2 < runs.size() && i >= runs[run + 1].start) {
      drawer.Flush();
      while (run + 2 < runs.size() && i >= runs[run + 1].start) ++run;
      drawer.TakeFormat(runs[run].format);
      if (drawer.state.variant) drawer.TakeVariant(drawer.state.variant, baseline);
    }
    const TextItem& item = items[static_cast<size_t>(i)];
    // A set top bit marks a variant, and the high byte is its number: 0x8141 gives 0x81.
    const uint16_t variant = item.code & 0x8000 ? item.code >> 8 : 0;
    if (variant != drawer.state.variant) {
      drawer.Flush();
      drawer.TakeVariant(variant, baseline);
      // Back to plain text: TakeVariant has set the position across the line, and TakeFormat
      // restores the format's own size and scale.
      if (!variant) drawer.TakeFormat(runs[run].format);
    }
    const uint16_t code = PlainCode(item.code);
    if (code == CODE_TAB || code == CODE_JUSTIFY_POINT) {
      // A blank as leader makes LayLeaders fill the tab with a single space entry.
      uint16_t leader = 32;
      uint8_t kind = 0;
      if (code == CODE_JUSTIFY_POINT) {
        FormatTabLeader(engine, runs[run].format, leader, kind);
      } else {
        // The pen stands after the entries not yet flushed.
        int64_t at = drawer.vertical ? drawer.state.y : drawer.state.x;
        for (const GlyphEntry& glyph : drawer.glyphs) at += drawer.vertical ? glyph.dy : glyph.dx;
        // Searches one unit before the tab's end: a pen at 1000 and a tab of 500 look from 1499.
        const TabStopEntry stop =
            FindTabStop(engine, runs[run].format, Saturate<int32_t>(at + item.value - 1));
        leader = stop.leader;
        kind = stop.leaderKind;
      }
      LayLeaders(drawer, leader, kind, item.value, letterSpacing, line.indexInParagraph);
    } else {
      int64_t advance = item.value;
      // An offset item's value is relative to the type size, so it is scaled here and gets no
      // letter spacing. Spaces and the item before a space get none either. That test reads
      // items[i + 1], so items must hold an entry after the last one drawn.
      if (code == CODE_OFFSET)
        advance = ScaleBySize(engine.measuring.size, item.value);
      else if (code != CODE_FIXED_SPACE && code != CODE_SPACE && items[i + 1].code != CODE_SPACE)
        advance += letterSpacing;
      drawer.Add(item.code & 0x8000 ? item.code : ItemDisplayChar(code),
                 Saturate<int32_t>(advance));
    }
    lastDrawn = i;
    drawer.FlushIfFull();
  }
  if (lastDrawn >= 0 && !graphicOnly) {
    const TextItem& last = items[static_cast<size_t>(lastDrawn)];
    if (last.flags & (ITEM_HYPHEN_TYPE | ITEM_HYPHEN_POINT)) {
      // A kerned advance was fitted to a following character that is now on the next line, so the
      // full width replaces it before the hyphen. If the entry has already been flushed, there is
      // nothing left to adjust.
      if ((last.flags & ITEM_KERNED) && !drawer.glyphs.empty()) {
        GlyphEntry& previous = drawer.glyphs.back();
        const int32_t full = SaturateAdd(letterSpacing, CharAdvance(engine, PlainCode(last.code)));
        (drawer.vertical ? previous.dy : previous.dx) = full;
      }
      // The hyphen ends the line, so it needs no advance.
      drawer.Add(engine.measuring.hyphenChar, 0);
    }
  }
  drawer.Flush();
  line.stateFlags &= static_cast<uint16_t>(~STATE_REPORT);
  return drawer.result;
}

// Inverts the items between two carets, one host call per item. A caret that is null or on another
// line stands for this line's own edge: with from at item 12 here and to further down, everything
// from 12 to the line's end is inverted.
void InvertLineRange(TextEngine& engine, TextLine& line, const TextCaret* from, const TextCaret* to,
                     void* context) {
  TextParagraph* paragraph = line.paragraph;
  if (!paragraph || !engine.host) return;
  const int32_t start = from && from->line == &line ? from->itemIndex : line.firstItem;
  const int32_t stop = to && to->line == &line ? to->itemIndex : line.endItem;
  int64_t x = line.x;
  for (int32_t i = ShownFirst(line); i < ShownEnd(line); ++i) {
    const TextItem& item = paragraph->items[static_cast<size_t>(i)];
    const FormatHandle format = TEFindRunFormat(paragraph->runs, i);
    // Needed for items outside the range too, because scaling an offset item depends on the
    // selected size.
    if (format != engine.measuring.format && format) (void)TESelectFormat(engine, format);
    int64_t advance =
        item.code == CODE_OFFSET ? ScaleBySize(engine.measuring.size, item.value) : item.value;
    if (item.code != CODE_OFFSET && item.code != CODE_SPACE &&
        paragraph->items[static_cast<size_t>(i) + 1].code != CODE_SPACE)
      advance += line.letterSpacing;
    // Equal carets select the single item at that index rather than nothing.
    const bool inside = start == stop ? i == start : (i >= start && i < stop);
    if (inside)
      engine.host->InvertLineSelection(context, item.code, Saturate<int32_t>(advance), format,
                                       Saturate<int32_t>(x), line.y);
    // Grows for every item, as a selected item's position is the sum of the advances before it.
    x += advance;
  }
}

// Only a direction[1] of 3 draws vertically; a line without a frame passes 1 and draws
// horizontally.
int16_t DrawLineThroughHost(TextEngine& engine, TextLine& line, void* context) {
  return DrawLine(engine, line, context, line.frame ? line.frame->direction[1] : 1);
}

namespace {

// A null rect draws the whole frame. The frame is looked up before it is touched, so an unknown
// pointer gives TE_ERR_BAD_OBJECT. Lines outside the rect are skipped and keep their report mark.
int16_t DrawLines(TextEngine& engine, TextFrame* frame, const Box* rect, void* context) {
  if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
  frame->removedArea = frame->changeArea = {};
  for (TextLine* line = frame->lines; line; line = line->Next()) {
    Box meet;
    if (rect && !IntersectTextRect(LineBox(*line), *rect, meet)) continue;
    // The host is asked before each line that would be drawn. Stopping early still returns TE_OK.
    if (engine.host && engine.host->ShouldAbort()) break;
    (void)DrawLineThroughHost(engine, *line, context);
  }
  return TE_OK;
}

}  // namespace

int16_t TEDrawFrame(TextEngine& engine, TextFrame* frame, void* context) {
  return GuardedCall([&]() -> int16_t { return DrawLines(engine, frame, nullptr, context); });
}

int16_t TEDrawFrameRect(TextEngine& engine, TextFrame* frame, const Box* rect, void* context) {
  return GuardedCall([&]() -> int16_t {
    // Rejected here because DrawLines would take a null rect to mean the whole frame.
    if (!rect) return TE_ERR_MISSING;
    return DrawLines(engine, frame, rect, context);
  });
}

int16_t TEDrawFrameLines(TextEngine& engine, TextFrame* frame, const uint16_t range[2],
                         void* context) {
  return GuardedCall([&]() -> int16_t {
    if (!FindFrame(engine, frame)) return TE_ERR_BAD_OBJECT;
    if (!range) return TE_ERR_MISSING;
    uint16_t number = 1;
    for (TextLine* line = frame->lines; line; line = line->Next(), ++number) {
      if (number < range[0]) continue;
      if (number > range[0] && number > range[1]) break;
      (void)DrawLineThroughHost(engine, *line, context);
    }
    return TE_OK;
  });
}

}  // namespace crv
