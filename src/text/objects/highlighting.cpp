// The selection highlight: line boxes of a selection inverted on the holder's context or only
// collected, the selected part of a composed line, the caret and range of text on a path, and the
// host's notice of a changed caret.
#include <algorithm>
#include <vector>

#include "base/arithmetic.h"
#include "crvrendr/window.h"
#include "geometry/matrix.h"
#include "geometry/transforms/transform_state.h"
#include "render/context/render_context.h"
#include "render/text/font_metrics_cache.h"
#include "text/objects/engine_chars.h"
#include "text/objects/frame_reference.h"
#include "text/objects/glyph_runs.h"
#include "text/objects/path_layout.h"
#include "text/objects/run_format.h"
#include "text/objects/text_block.h"
#include "text/objects/text_body.h"
#include "text/objects/text_object_access.h"

namespace crv {
namespace {

// The host data is the address of a TextFrameGeometry held as an integer. Zero comes back as null,
// so callers test the result before they read the frame from it.
const TextFrameGeometry* GeometryOf(uintptr_t hostData) {
  return reinterpret_cast<const TextFrameGeometry*>(hostData);  // NOLINT: our own record
}

// Turns a box of position and size, relative to `origin`, into absolute edges. Each sum saturates,
// so a box near the end of the 32-bit range is cut short instead of wrapping round to a negative
// edge.
LongRect MovedBox(const Box& box, const LongRect& origin) {
  const int32_t left = SaturateAdd(origin.left, box.x);
  const int32_t top = SaturateAdd(origin.top, box.y);
  return {left, top, SaturateAdd(left, box.width), SaturateAdd(top, box.height)};
}

// Steps x along the glyph's baseline and y across it. Only the linear part of the matrix is
// applied, because `origin` is already placed and adding tx, ty again would shift it twice. With
// a=0, b=1, c=-1, d=0, origin (100, 50) and x=10, the result is (100, 60).
LongPoint Offset(const CMatrix& m, LongPoint origin, double x, double y) {
  return DoublePointToPoint({origin.x + m.a * x + m.c * y, origin.y + m.b * x + m.d * y});
}

LongPoint MatrixOrigin(const CMatrix& m) { return DoublePointToPoint({m.tx, m.ty}); }

bool IsCharacterItem(uint16_t code) { return code != CODE_FIXED_SPACE && code != CODE_OFFSET; }

// The item of character `character`: items 23 and 24 are no characters.
int32_t ItemOfCharacter(const TextParagraph& paragraph, int32_t character) {
  // Counts character items until the wanted one is reached. With the items letter, CODE_OFFSET,
  // letter, character 1 is item 2. A character past the end gives ItemCount(), one past the last
  // item.
  int32_t item = 0;
  for (int32_t seen = 0; item < paragraph.ItemCount(); ++item) {
    if (!IsCharacterItem(paragraph.items[static_cast<size_t>(item)].code)) continue;
    if (seen++ == character) break;
  }
  return item;
}

// The height of the font in force at character `character` of the path text, or `fallback`.
int32_t GlyphFontHeight(const TextParagraph* paragraph, int32_t character, int32_t fallback) {
  if (!paragraph) return fallback;
  const int32_t item = ItemOfCharacter(*paragraph, character);
  const CTextFormat* format = CTextFormat::FromHandle(TEGetFormatAt(paragraph, item));
  // A font record with height 0 counts as no height, so the fallback also covers a format whose
  // size was not set.
  const int32_t height = format ? format->RunFont().height : 0;
  return height ? height : fallback;
}

// Items before `item` that are not characters.
int32_t CharacterIndex(const TextParagraph* paragraph, int32_t item) {
  // The inverse of ItemOfCharacter: an item index becomes an index into the per-glyph arrays of
  // the path layout. With the items letter, CODE_OFFSET, letter, item 2 has one non-character
  // before it and gives 1. Without a paragraph the index passes unchanged.
  if (!paragraph) return item;
  int32_t skipped = 0;
  const int32_t end = std::min<int32_t>(item, paragraph->ItemCount());
  for (int32_t i = 0; i < end; ++i) {
    if (!IsCharacterItem(paragraph->items[static_cast<size_t>(i)].code)) ++skipped;
  }
  return item - skipped;
}

}  // namespace

// Uses only the first two points of `shape`: mode 1 takes them as the ends of a line, any other
// mode as opposite corners of a rectangle. Only mode 1 records the caret rectangle.
void InvertCaretShape(CTextBlock& holder, int mode, std::span<const LongPoint> shape) {
  CRenderContext* context = holder.measureContext;
  if (!context || shape.size() < 2) return;
  std::optional<FrameTransformScope> transform;
  // The scope lasts until the function returns, so callers must not have pushed the frame
  // transform themselves.
  if (!holder.untransformed) transform.emplace(holder, nullptr);
  if (mode == 1) {
    context->InvertPolygon(shape.first(2), false);
    LongRect rect = kEmptyLongRect;
    for (LongPoint p : shape.first(2)) {
      // The caret rectangle is stored with the pushed transform applied, because
      // CaretOutsideWindow reads it later, when this scope has ended. An untransformed holder uses
      // the identity, which leaves the points as they are.
      const CMatrix& m = transform ? transform->transform().matrix : kIdentityMatrix;
      const LongPoint q =
          DoublePointToPoint({m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty});
      rect = {std::min(rect.left, q.x), std::min(rect.top, q.y), std::max(rect.right, q.x),
              std::max(rect.bottom, q.y)};
    }
    holder.caretRect = rect;
  } else {
    context->InvertRect({shape[0].x, shape[0].y, shape[1].x, shape[1].y});
  }
}

// Works on the glyph matrices and advances stored in the body's settings. An empty selection
// becomes a caret line, a range becomes one polygon along the path; `lineHeight` serves where a
// glyph's format gives no font height.
void InvertPathSelection(CTextBlock& holder, int32_t lineHeight) {
  CTextBody* body = holder.body;
  if (!body || !holder.hasEngine() || !holder.position) return;
  const CTextSettings& settings = body->settings();
  CaretInfo anchor, active;
  if (TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active) != TE_OK) return;
  const TextParagraph* paragraph = anchor.text;
  int32_t from = CharacterIndex(paragraph, anchor.itemIndex);
  int32_t to = CharacterIndex(paragraph, active.itemIndex);
  // The active end lies before the anchor when the selection was extended backwards; the code
  // below needs from <= to.
  if (from > to) std::swap(from, to);
  const auto& matrices = settings.glyphMatrices;
  const auto& advances = settings.glyphAdvances;
  // The shorter of the two arrays sets the limit, so an index below `count` is valid in both.
  const auto count = static_cast<int32_t>(std::min(matrices.size(), advances.size()));
  auto height = [&](int32_t k) { return GlyphFontHeight(paragraph, k, lineHeight); };
  if (from == to) {
    // The caret stands at the trailing edge of the glyph before it and takes that glyph's height:
    // at character 3 it uses matrix 2 and advance 2. A position past the last placed glyph is
    // drawn after that glyph.
    const int32_t c = std::min(from, count);
    if (c > 0) {
      const CMatrix& m = matrices[static_cast<size_t>(c - 1)];
      const LongPoint p0 = Offset(m, MatrixOrigin(m), advances[static_cast<size_t>(c - 1)], 0);
      const LongPoint caret[] = {p0, Offset(m, p0, 0, height(c - 1))};
      InvertCaretShape(holder, 1, caret);
      return;
    }
    // Before the first glyph, or in an empty text: where one glyph of no width would stand.
    if (!settings.pathLayout) return;
    // The layout is changed on a copy, so the body's own layout keeps its mode, baseline offset
    // and advances. A single advance of 0 then yields one matrix at the start of the path.
    TextPathLayout start = *settings.pathLayout;
    start.mode = static_cast<uint8_t>(settings.pathLayoutMode);
    start.baselineOffset = 0;
    (void)SetPathStartPoint(settings.pathStartPoint, start);
    const int32_t none[] = {0};
    (void)SetPathAdvances(none, false, start);
    std::vector<CMatrix> placed;
    if (!LayoutPathGlyphs(placed, start) || placed.empty()) return;
    const CMatrix& m = placed[0];
    const int32_t h = height(0);
    const LongPoint o = MatrixOrigin(m);
    // The vertical mode picks the side of the baseline on which the caret stands: positive y of
    // the glyph's matrix for mode 2, negative y otherwise.
    const LongPoint caret[] = {o, Offset(m, o, 0, settings.pathVerticalMode[1] == 2 ? h : -h)};
    InvertCaretShape(holder, 1, caret);
    return;
  }
  // The text can hold more characters than were placed, so both ends are limited to the stored
  // glyphs. With 5 glyphs, a range 5 to 7 becomes 5 to 5, which is empty.
  from = std::clamp(from, 0, count);
  to = std::clamp(to, 0, count);
  // The outline runs forward along the baselines, then back along the opposite edges. Characters 1
  // and 2 of a longer text give four baseline points and four returning ones.
  std::vector<LongPoint> polygon;
  for (int32_t k = from; k < to; ++k) {
    const CMatrix& m = matrices[static_cast<size_t>(k)];
    polygon.push_back(MatrixOrigin(m));
    polygon.push_back(Offset(m, MatrixOrigin(m), advances[static_cast<size_t>(k)], 0));
  }
  // Adds the trailing edge of the last glyph. After the clamp has emptied a range at the end of
  // the text, these two points are all the polygon holds.
  if (to == count && to > 0) {
    const CMatrix& m = matrices[static_cast<size_t>(to - 1)];
    const LongPoint e = Offset(m, MatrixOrigin(m), advances[static_cast<size_t>(to - 1)], 0);
    polygon.push_back(e);
    polygon.push_back(Offset(m, e, 0, height(to - 1)));
  }
  // Goes from to - 1 down to `from`, each glyph contributing its trailing corner first, so that
  // the outline goes on round instead of crossing itself at every glyph.
  for (int32_t k = to; k-- > from;) {
    const CMatrix& m = matrices[static_cast<size_t>(k)];
    const LongPoint q = Offset(m, MatrixOrigin(m), 0, height(k));
    polygon.push_back(Offset(m, q, advances[static_cast<size_t>(k)], 0));
    polygon.push_back(q);
  }
  // Two points are the end-of-text edge, drawn as a caret. With no glyphs at all the polygon is
  // empty and InvertCaretShape returns at once. The call comes before the transform is pushed
  // below, since InvertCaretShape pushes its own.
  if (polygon.size() <= 2) {
    InvertCaretShape(holder, 1, polygon);
    return;
  }
  if (!holder.measureContext) return;
  std::optional<FrameTransformScope> transform;
  if (!holder.untransformed) transform.emplace(holder, nullptr);
  holder.measureContext->InvertPolygon(polygon, true);
}

void InvertHighlightProc(CTextBlock& holder, const Box& lineBox, uintptr_t hostData) {
  const TextFrameGeometry* geometry = GeometryOf(hostData);
  const LongRect origin = geometry ? geometry->frameRect : LongRect{};
  const LongRect rect = MovedBox(lineBox, origin);
  if (holder.body && holder.body->settings().HasPath()) {
    InvertPathSelection(holder, lineBox.height);
  } else {
    // Either side may be the thin one, so a caret lying across vertical text is recognised as
    // well.
    const bool caret = lineBox.width < 2 || lineBox.height < 2;
    holder.caretPoint = {rect.left, rect.top};
    if (holder.selectionLive) {
      // In overwrite mode the caret is a block, wider than the box by a quarter of the line
      // height: a box 40 high adds 10 units on the right.
      if (caret && holder.overwrite) {
        const LongPoint corners[] = {{rect.left, rect.top},
                                     {SaturateAdd(rect.right, lineBox.height / 4), rect.bottom}};
        InvertCaretShape(holder, 2, corners);
      } else if (caret) {
        const LongPoint line[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        InvertCaretShape(holder, 1, line);
      } else {
        const LongPoint corners[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        InvertCaretShape(holder, 2, corners);
      }
    }
    if (caret) {
      // An upright line has equal left and right, which would leave a rectangle of no width; each
      // side is brought to at least one unit. The difference is taken in 64 bits so that extreme
      // edges cannot overflow. This precedes NotifySelectionChange, which tests the rectangle
      // against the window.
      LongRect& c = holder.caretRect;
      if (c.right - int64_t{c.left} < 1) c.right = SaturateAdd(c.left, 1);
      if (c.bottom - int64_t{c.top} < 1) c.bottom = SaturateAdd(c.top, 1);
    }
  }
  (void)NotifySelectionChange(holder, holder.body);
}

void CollectUpdateRect(CTextBlock& holder, const Box& lineBox, uintptr_t hostData) {
  const TextFrameGeometry* geometry = GeometryOf(hostData);
  LongRect rect = MovedBox(lineBox, geometry ? geometry->frameRect : LongRect{});
  // A caret box may have no width; the extra unit gives it an area to be updated.
  if (lineBox.width < 2) rect.right = SaturateAdd(rect.right, 1);
  // The first box replaces the empty marker and later ones enlarge the result. Boxes therefore
  // pile up over calls until `updateRect` is set back to kEmptyUpdateRect.
  if (holder.updateRect == kEmptyUpdateRect)
    holder.updateRect = rect;
  else
    (void)UnionLongRect(holder.updateRect, rect, holder.updateRect);
}

void InvertLineSelectionOnFrame(CTextBlock& holder, int32_t width, const CTextFormat* format,
                                int32_t x, int32_t y, const LongRect* frame) {
  // Draws without pushing a transform: the coordinates go to the context as it stands, with
  // `frame` supplying only the origin.
  if (!frame || !holder.measureContext || !holder.hasEngine()) return;
  CaretInfo anchor, active;
  // When both ends of the selection are the same position, the width is dropped, so the advance
  // passed in cannot turn a caret into a block. The ends are read only after the engine has
  // reported success.
  if (holder.position &&
      TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active) == TE_OK &&
      anchor.text == active.text && anchor.paragraphNumber == active.paragraphNumber &&
      anchor.itemIndex == active.itemIndex)
    width = 0;
  const FontRecord* font = format ? &format->RunFont() : nullptr;
  FontMetrics metrics;
  const int32_t ascent =
      font && GetCachedFontMetrics(metrics, font, holder.measureContext) ? metrics.ascent : 0;
  const int32_t xOffset = format ? format->xOffset : 0;
  const int32_t yOffset = format ? format->yOffset : 0;
  // `y` is the baseline, so the ascent is subtracted to reach the top. With yOffset 0, ascent 30,
  // frame top 100, y 50 and font height 40, top0 is 120 and the highlight runs from 121 to 160.
  const int64_t top0 = int64_t{yOffset} - ascent + frame->top + y;
  const int32_t left = Saturate<int32_t>(int64_t{xOffset} + frame->left + x);
  const int32_t top = Saturate<int32_t>(top0 + 1);
  const int32_t right = SaturateAdd(left, width);
  const int32_t bottom = Saturate<int32_t>(top0 + (font ? font->height : 0));
  holder.caretPoint = {left, top};
  const bool caret = int64_t{right} - left <= 1;
  if (holder.selectionLive) {
    if (caret) {
      const LongPoint line[] = {{left, top}, {right, bottom}};
      holder.measureContext->InvertPolygon(line, false);
    } else {
      holder.measureContext->InvertRect({left, top, right, bottom});
    }
  }
  if (caret) holder.caretRect = {left, top, right, bottom};
}

// Without a window, a context or a client rectangle the answer is false, so no notice is sent on a
// guess.
bool CaretOutsideWindow(const CTextBlock& holder) {
  if (!holder.window || !holder.measureContext) return false;
  RECT client{};
  if (!GetClientRect(holder.window, &client)) return false;
  LongPoint corners[] = {{client.left, client.top}, {client.right, client.bottom}};
  UnmapPointsFromDevice(corners, holder.measureContext->transforms);
  // The mapping to world units can flip an axis, so the corners are sorted again before the
  // comparison.
  const LongRect visible{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                         std::max(corners[0].x, corners[1].x),
                         std::max(corners[0].y, corners[1].y)};
  const LongRect& caret = holder.caretRect;
  // Horizontally only the caret's right edge counts, while vertically both ends must be inside. An
  // edge that just touches the border is still inside.
  return caret.right > visible.right || caret.right < visible.left || caret.top < visible.top ||
         caret.bottom > visible.bottom;
}

bool NotifySelectionChange(CTextBlock& holder, CTextBody* body) {
  if (!holder.attributeNotify || !holder.position || !body || !holder.hasEngine()) return false;
  CaretInfo anchor, active;
  if (TEGetSelectionInfo(holder.engine(), holder.position, &anchor, &active) != TE_OK) return false;
  // The attributes reported are those in force at the caret.
  if (const CTextFormat* format =
          CTextFormat::FromHandle(TEGetFormatAt(active.text, active.itemIndex))) {
    // These are borrowed pointers, and the slot order matters: the casts below read slot 1 as the
    // fourth attribute, 2 as the paragraph format and 3 as the character format. If no format is
    // found, the values of the previous notice stay.
    holder.reportedAttributes[0] = format->font.get();
    holder.reportedAttributes[1] = format->fourthAttribute ? &*format->fourthAttribute : nullptr;
    holder.reportedAttributes[2] = format->paragraphFormat.get();
    holder.reportedAttributes[3] = format->charFormat.get();
  }
  TextNotification note{
      .font = static_cast<const FontRecord*>(holder.reportedAttributes[0]),
      .paragraphFormat = static_cast<const ParagraphFormat*>(holder.reportedAttributes[2]),
      .charFormat = static_cast<const CharFormat*>(holder.reportedAttributes[3]),
      .fourthAttribute = static_cast<const AttributeRecord*>(holder.reportedAttributes[1])};
  // The body's own records fill the gaps in the notice only; `reportedAttributes` keeps its nulls.
  // The fourth attribute has no such substitute and may reach the host as null.
  if (!note.font) note.font = body->GetFontRecord();
  if (!note.paragraphFormat) note.paragraphFormat = body->GetParagraphFormat();
  if (!note.charFormat) note.charFormat = body->GetCharFormat();
  const bool caret = anchor.text == active.text &&
                     anchor.paragraphNumber == active.paragraphNumber &&
                     anchor.itemIndex == active.itemIndex;
  bool told = false;
  // A caret that moved into another frame of the chain: the body showing that frame is told, and
  // is the one that now holds the caret.
  const auto* geometry = GeometryOf(active.frameHostData);
  // Comparing with the frame of the body last recorded keeps a caret that moves within one frame
  // from being reported each time.
  if (caret && body->GetChain() && geometry &&
      (!holder.secondBody || holder.secondBody->engineFrame() != geometry->frame)) {
    if (CTextBody* showing = FrameBody(holder, geometry->frame)) {
      holder.secondBody = showing;
      note.event = kEventCaretFrame;
      note.body = showing;
      // The index grows by one for each body ahead of the one showing the frame, so the third body
      // in the chain takes two steps.
      for (CTextBody* b = body->FirstInChain(); b && b != showing; b = body->NextInChain(b))
        ++note.chainIndex;
      (void)holder.attributeNotify(note);
      told = true;
    }
  }
  // A second notice can follow the first in the same call. It reuses the attributes, but the body
  // and chain index are cleared because this event concerns the window, not a frame.
  if (caret && CaretOutsideWindow(holder)) {
    note.event = kEventCaretOutside;
    note.body = nullptr;
    note.chainIndex = 0;
    (void)holder.attributeNotify(note);
    told = true;
  }
  // Set only after the chain test, which treats a missing second body as a move; setting it
  // earlier could hide the first caret that lands in another frame.
  if (!holder.secondBody) holder.secondBody = body;
  return told;
}

// The engine's context pointer must be the frame's LongRect, as the cast does not check it; null
// makes the call do nothing.
void CTextBlock::InvertLineSelection(void* context, uint16_t /*code*/, int32_t advance,
                                     FormatHandle format, int32_t x, int32_t y) {
  InvertLineSelectionOnFrame(*this, advance, CTextFormat::FromHandle(format), x, y,
                             static_cast<const LongRect*>(context));
}

// Takes the same kind of context pointer as InvertLineSelection, so a composed line is drawn and
// highlighted from one frame origin.
int16_t CTextBlock::DrawGlyphRun(void* context, std::span<const GlyphEntry> glyphs, int32_t x,
                                 int32_t y, const GlyphRunState& state, const TextLine& line) {
  return DrawGlyphRunOnFrame(*this, glyphs, x, y, state, line,
                             static_cast<const LongRect*>(context));
}

}  // namespace crv
