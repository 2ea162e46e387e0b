/*
 * Copies, compares and streams the two shape effects and draws the transformed copy. That copy
 * renders the caller's element list once more, under temporary attributes and a pushed transform
 * built around an anchor point of the list's bounds. Attributes the effect lacks stay null in the
 * object and are filled in from `Defaults()` when drawing, comparing or writing. The stream
 * methods hang together: `Write` puts the kind word first, `Read` starts after it, and
 * `StreamSize` has to count what `Write` produces.
 */
#include "render/attributes/effects.h"

#include "geometry/transforms/object_transform.h"
#include "paint/default_attributes.h"
#include "render/attributes/pens.h"
#include "render/attributes/plain_fills.h"
#include "render/attributes/readers.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

// What a missing attribute is written as when not even the default exists.
const CSolidFill kStoredBlackFill{kBlackColor};
const CNullLineStyle kStoredNoLine{};

}  // namespace

std::unique_ptr<CShapeEffect> CNoEffect::Clone() const {
  return std::make_unique<CNoEffect>(*this);
}

uint32_t CNoEffect::StreamSize() const { return refFlag ? 4 : 2; }

// Takes only the word after the kind, so it fits the long form; the short form carries no such
// word.
bool CNoEffect::Read(ByteStream& stream) { return stream.ReadFields(refFlag); }

bool CNoEffect::Write(ByteStream& stream) const {
  if (!refFlag) return stream.WriteFields(uint16_t{FX_OLD_NONE});
  return stream.WriteFields(kind, refFlag);
}

CTransformedCopyEffect::CTransformedCopyEffect(const CTransformedCopyEffect& other)
    : CShapeEffect(FX_TRANSFORMED_COPY) {
  Assign(other);
}

CTransformedCopyEffect& CTransformedCopyEffect::Assign(const CTransformedCopyEffect& source) {
  if (&source == this) return *this;
  kind = source.kind;
  fill = source.fill ? source.fill->Clone() : nullptr;
  lineStyle = source.lineStyle ? source.lineStyle->Clone() : nullptr;
  anchor = source.anchor;
  matrix = source.matrix;
  return *this;
}

std::unique_ptr<CShapeEffect> CTransformedCopyEffect::Clone() const {
  return std::make_unique<CTransformedCopyEffect>(*this);
}

// Falls back twice, so the result is never null and `StreamSize` and `Write` can dereference it
// unchecked.
const CFill* CTransformedCopyEffect::FillOrDefault() const {
  if (fill) return fill.get();
  return Defaults().blackFill ? Defaults().blackFill : &kStoredBlackFill;
}

const CLineStyle* CTransformedCopyEffect::LineOrDefault() const {
  if (lineStyle) return lineStyle.get();
  return Defaults().noLine ? Defaults().noLine : &kStoredNoLine;
}

bool CTransformedCopyEffect::Render(CRenderContext& context, CElementList& list) const {
  const DefaultAttributes& defaults = Defaults();
  // Unlike `LineOrDefault`, the last resort here is the default black pen.
  const CLineStyle* outline = lineStyle         ? lineStyle.get()
                              : defaults.noLine ? defaults.noLine
                                                : defaults.blackPen;
  const ScopedAttributes copy(
      context, {.lineStyle = outline, .fill = fill ? fill.get() : defaults.blackFill});
  LongRect bounds = kEmptyLongRect;
  ElementListBounds(bounds, list);
  const LongPoint p = GetRectAnchor(bounds, anchor);
  // q -> matrix (q - P) + P.
  CMatrix m = kIdentityMatrix;
  // With P = (100, 200) and a matrix that doubles both axes, (110, 200) goes to (10, 0), then (20,
  // 0), then (120, 200). P itself moves only by the matrix's own translation.
  m.tx = -double(p.x);
  m.ty = -double(p.y);
  ConcatMatrix(m, matrix);
  m.tx += double(p.x);
  m.ty += double(p.y);
  CObjectTransform transform;
  transform.matrix = m;
  if (!context.PushTransform(transform)) return false;
  // Held in a variable so that the transform is popped after a failed rendering too.
  const bool result = context.RenderElements(list);
  (void)context.PopTransform();
  return result;
}

bool CTransformedCopyEffect::IsEqual(const CShapeEffect& other) const {
  const auto* copy = dynamic_cast<const CTransformedCopyEffect*>(&other);
  if (!copy || copy->kind != kind || copy->anchor != anchor) return false;
  if (!SameBytes(matrix, copy->matrix)) return false;
  const DefaultAttributes& defaults = Defaults();
  // Both sides get the defaults, so a null fill equals an explicit one that matches the default
  // black. Where a default is null as well, only two nulls are equal.
  const CFill* theirFill = copy->fill ? copy->fill.get() : defaults.blackFill;
  const CLineStyle* theirLine = copy->lineStyle ? copy->lineStyle.get() : defaults.noLine;
  const CFill* ourFill = fill ? fill.get() : defaults.blackFill;
  const CLineStyle* ourLine = lineStyle ? lineStyle.get() : defaults.noLine;
  const bool fillsEqual =
      ourFill && theirFill ? ourFill->IsEqual(*theirFill) : ourFill == theirFill;
  const bool linesEqual =
      ourLine && theirLine ? ourLine->IsEqual(*theirLine) : ourLine == theirLine;
  return fillsEqual && linesEqual;
}

// The 4 is the kind and anchor words.
uint32_t CTransformedCopyEffect::StreamSize() const {
  return 4 + MatrixStreamSize(matrix) + FillOrDefault()->StreamSize() +
         LineOrDefault()->StreamSize();
}

bool CTransformedCopyEffect::Read(ByteStream& stream) {
  return stream.ReadFields(anchor) && ReadMatrix(stream, matrix) && ReadFill(stream, fill) &&
         ReadLineStyle(stream, lineStyle);
}

bool CTransformedCopyEffect::Write(ByteStream& stream) const {
  return stream.WriteFields(kind, anchor) && WriteMatrix(stream, matrix) &&
         FillOrDefault()->Write(stream) && LineOrDefault()->Write(stream);
}

}  // namespace crv
