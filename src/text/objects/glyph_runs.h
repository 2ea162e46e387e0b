// The output of composed lines: every run of glyphs that share a format reaches the render
// context here, with its character effects (superscript, subscript, small capitals), its inline
// paragraph graphic, its attributes and the frame's object transform; or its outlines go to a
// collector instead. Also the highlight procedures that invert or collect a selection.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "geometry/point_rect.h"
#include "text/engine/text_engine.h"

namespace crv {

class CDrawingObject;
class CFill;
class CObjectTransform;
class CRenderContext;
class CTextBlock;
class CTextBody;
class CTextFormat;
struct FontRecord;

// The attribute bits of the draw flags that a body's draw is handed: what the object's parents
// impose, which the text's own attributes do not replace.
inline constexpr uint16_t kImposedAttributeBits = 0x7F;

// The reduced size of a super- or subscript, or of small capitals, and the baseline value in
// thousandths of the size (written only for a super- or subscript).
int32_t ScaleForCharEffect(int32_t size, uint8_t effects, int32_t* baseline);
// Upper-cases a lower-case letter or punctuation byte; true when it changed it.
bool SmallCapsChar(uint8_t* byte);
// Line direction 3 or 4 of the holder: glyphs advance downwards.
bool IsVerticalText(const CTextBlock& holder);

// The bytes and advances of a run's glyphs from `first` on, as DrawText takes them: a
// double-byte glyph is its lead and trail bytes with advances 0 and its own; a space that moves
// back after another glyph moves that glyph's advance instead of its own.
struct RunText {
  std::vector<uint8_t> bytes;
  std::vector<int32_t> advances;
};
RunText CollectRunText(std::span<const GlyphEntry> glyphs, size_t first, bool vertical);

// One run of a composed line, drawn relative to the frame origin `frame`.
int16_t DrawGlyphRunOnFrame(CTextBlock& holder, std::span<const GlyphEntry> glyphs, int32_t x,
                            int32_t y, const GlyphRunState& state, const TextLine& line,
                            const LongRect* frame);

// Draws the bytes at `point` (world units) with one advance per byte, under the frame's
// transform unless the holder draws untransformed; `bounds` takes in what was drawn.
bool DrawRunText(CTextBlock& holder, LongPoint point, const uint8_t* bytes, size_t count,
                 const int32_t* advances, LongRect& bounds, const CFill* secondFill,
                 const TextFrame* frame);

// The transform of the object that owns the frame's body, pushed on the holder's context: null
// when nothing was pushed (the holder says not to, or the object's own draw has pushed it).
const CObjectTransform* PushFrameTransform(CTextBlock& holder, const TextFrame* frame);
void PopFrameTransform(CTextBlock& holder);

// PushFrameTransform for a scope.
class [[nodiscard]] FrameTransformScope {
 public:
  FrameTransformScope(CTextBlock& holder, const TextFrame* frame);
  FrameTransformScope(const FrameTransformScope&) = delete;
  FrameTransformScope& operator=(const FrameTransformScope&) = delete;
  ~FrameTransformScope();
  // The transform pushed, or the identity.
  const CObjectTransform& transform() const { return *transform_; }

 private:
  CTextBlock* holder_ = nullptr;
  const CObjectTransform* transform_;
};

// The run's line style, fill, effect and font installed in the context (ApplyRunAttributes), and
// put back when the scope ends (RestoreRunAttributes).
class [[nodiscard]] RunAttributeScope {
 public:
  RunAttributeScope(CTextBlock& holder, const CTextFormat& format, const FontRecord& font);
  RunAttributeScope(const RunAttributeScope&) = delete;
  RunAttributeScope& operator=(const RunAttributeScope&) = delete;
  ~RunAttributeScope();

 private:
  struct Saved;
  CRenderContext& context_;
  std::unique_ptr<Saved> saved_;
};

void AccumulateRunBounds(const LongRect& rect, CTextBody& body);
// Every child of a group graphic, and their children, measure again.
void InvalidateGraphicBounds(CDrawingObject& graphic);
void DrawGraphicPlaceholder(CRenderContext& context, CDrawingObject& graphic);

// The highlight procedures: invert the rectangle of a line box on the holder's context, or only
// collect it into `updateRect`.
void InvertHighlightProc(CTextBlock& holder, const Box& lineBox, uintptr_t hostData);
void CollectUpdateRect(CTextBlock& holder, const Box& lineBox, uintptr_t hostData);
void InvertLineSelectionOnFrame(CTextBlock& holder, int32_t width, const CTextFormat* format,
                                int32_t x, int32_t y, const LongRect* frame);
// Tells the holder's attribute procedure of a caret that moved into another frame of a chain, or
// out of the editing window's client area; true when it was called.
bool NotifySelectionChange(CTextBlock& holder, CTextBody* body);
// Whether the caret rectangle leaves the client area of the holder's window, mapped to world
// units through its context.
bool CaretOutsideWindow(const CTextBlock& holder);

}  // namespace crv
