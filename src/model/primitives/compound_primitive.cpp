/*
 * Makes one path out of a list of drawing objects, each with a transform of its own. Bounds,
 * counts, flags and elements are gathered by walking the list on each call, so nothing has to be
 * refreshed when a member changes. Moving or transforming the compound rewrites the members'
 * transforms and leaves their primitives alone. Drawing opens a single path, has the members draw
 * into it and then finishes it.
 */
#include "model/primitives/compound_primitive.h"

#include "model/drawing_object.h"
#include "model/object_geometry.h"
#include "model/riff/item_fields.h"
#include "render/context/render_context.h"

namespace crv {
namespace {
constexpr uint32_t kItemClosed = 115;
}  // namespace

LongRect CCompoundPrimitive::GetBounds(const CMatrix& matrix) const {
  LongRect bounds = kEmptyLongRect;
  for (const auto& object : objects_) {
    if (!object) continue;
    LongRect own = kEmptyLongRect;
    object->ComputeBounds(nullptr, own, BoundsMode::Path, 0);
    if (IsEmptyLongRect(own)) continue;
    // Each member's box is mapped, not its outline, so under a rotation the result can be larger
    // than the figure.
    own = MapRectCorners(own, matrix);
    // The first box that is not empty starts the union; with no such member the empty rectangle is
    // returned.
    if (IsEmptyLongRect(bounds))
      bounds = own;
    else
      UnionLongRect(bounds, own, bounds);
  }
  return bounds;
}

uint16_t CCompoundPrimitive::GetNodeCount() const {
  uint32_t nodes = 0;
  for (const auto& object : objects_)
    if (const CPathPrimitive* primitive = GetShapePrimitive(object.get()))
      nodes += primitive->GetNodeCount();
  return static_cast<uint16_t>(nodes);
}

bool CCompoundPrimitive::AppendElements(CElementList& list, bool asBezier,
                                        uint16_t flatness) const {
  // Each member's outline, placed by its own transform, becomes figures of the one path.
  for (const auto& object : objects_) {
    const CPathPrimitive* primitive = GetShapePrimitive(object.get());
    if (!primitive) continue;
    CElementList own;
    // A failure ends the whole call, and the list keeps the figures that earlier members added.
    if (!primitive->AppendElements(own, asBezier, flatness)) return false;
    TransformElementListBy(object->GetTransform(), false, false, own);
    for (auto& element : own.elements)
      if (!AppendElement(std::move(element), list)) return false;
  }
  return true;
}

uint32_t CCompoundPrimitive::GetFlags() const { return OrChildFlags(objects_); }

uint32_t CCompoundPrimitive::CountObjects() const { return SumChildCounts(objects_); }

size_t CCompoundPrimitive::nestingHeight() const { return ChildrenNestingHeight(objects_); }

uint64_t CCompoundPrimitive::expanse() const { return ChildrenExpanse(objects_); }

bool CCompoundPrimitive::AddToPath(CRenderContext& context, uint32_t) const {
  // The figures' own draw flags: every attribute of the compound's shape imposed on them.
  constexpr uint16_t kFigureFlags = 0x733F;
  const LineEndsScope ends(context, !closed_);
  if (!context.StartPath(closed_ ? 3 : 2, 0)) return false;
  // The path must not be left half built: drawing cannot be stopped while the figures draw.
  const AbortProc abort = context.SetAbortProc(nullptr);
  const bool drawn = DrawChildren(context, 0, kFigureFlags, objects_);
  context.SetAbortProc(abort);
  // FinishPath stands first in the condition so that the path opened above is finished even when a
  // member failed to draw.
  return context.FinishPath(false) && drawn;
}

// The member objects themselves are changed, so a compound made by Copy, which lists the same
// objects, moves along.
void CCompoundPrimitive::Offset(LongPoint delta) {
  for (const auto& object : objects_) {
    if (!object) continue;
    CObjectTransform moved = object->GetTransform();
    TranslateMatrixD(moved.matrix, delta.x, delta.y);
    object->SetTransform(moved);
  }
}

void CCompoundPrimitive::Transform(const CObjectTransform& transform) {
  for (const auto& object : objects_) {
    if (!object) continue;
    CObjectTransform combined;
    CombineObjectTransforms(combined, transform, object->GetTransform());
    object->SetTransform(combined);
  }
}

bool CCompoundPrimitive::ReadItem(CRiffStream& stream, ItemTag tag) {
  // When the record has no such item, closed_ keeps the value given to the constructor.
  if (tag == kItemClosed) return ReadItemFields(stream, closed_);
  if (tag == kTagObjectList) return ReadObjectList(stream, objects_);
  stream.SkipItem(tag);
  return true;
}

bool CCompoundPrimitive::WriteItems(CRiffStream& stream) const {
  // Absent, the word reads as closed.
  if (!closed_ && !WriteItemFields(stream, kItemClosed, closed_)) return false;
  return WriteObjectList(stream, objects_);
}

}  // namespace crv
