/*
 * Draws, measures and stores the objects of a drawing and the lists that hold them. Drawing goes
 * from DrawChildren to the child's Draw, which pushes the transform, installs the attributes and
 * calls DrawContent; measuring goes through RenderBounds to ComputeBounds with painting switched
 * off. An object caches its path and drawn bounds, already under its own transform, and bits of
 * stateFlags_ tell which are out of date. Code that changes geometry or transform must shift, map
 * or invalidate them, because the culling in DrawChildren relies on them. ComputeAttributeState
 * hands imposed attributes and the simplify mask down the tree.
 */
#include "model/drawing_object.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <array>

#include "base/scope_guard.h"
#include "geometry/point_kernels.h"
#include "model/attribute_item.h"
#include "model/object_factory.h"
#include "model/object_geometry.h"
#include "model/riff/item_fields.h"
#include "model/riff/riff_stream.h"
#include "model/service_registry.h"
#include "render/context/render_context.h"

namespace crv {
namespace {

enum : uint32_t {
  kItemValues = 80,
  kItemPathBounds = 81,
  kItemDrawnBounds = 82,
};

LongPoint Truncated(DoublePoint p) { return DoublePointToPoint(p); }

// The identity to the bit, no envelopes: it needs no transform of the object's own to write back.
bool IsStoredIdentity(const CObjectTransform& t) {
  // Plain == would call -0.0 equal to 0.0. Comparing bits keeps such a matrix as a transform of
  // its own, to be written back as it was read.
  const auto same = [](double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  };
  const CMatrix& m = t.matrix;
  const CMatrix& identity = kDefaultObjectTransform.matrix;
  return t.envelopes.items.empty() && same(m.a, identity.a) && same(m.b, identity.b) &&
         same(m.c, identity.c) && same(m.d, identity.d) && same(m.tx, identity.tx) &&
         same(m.ty, identity.ty);
}

}  // namespace

CDrawingObject::CDrawingObject(ObjectKind kind) : kind_(kind) {}

CDrawingObject::CDrawingObject(const CDrawingObject& other)
    : CRefObject(other),
      CDrawable(other),
      kind_(other.kind_),
      stateFlags_(other.stateFlags_),
      value1_(other.value1_),
      value2_(other.value2_),
      transform_(other.transform_),
      pathBounds_(other.pathBounds_),
      drawnBounds_(other.drawnBounds_),
      nesting_(other.nesting_),
      expanse_(other.expanse_) {
  if (other.attached_) attached_ = std::make_unique<CObjectList>(*other.attached_);
}

// An object with attached objects answers itself, not a clone, so a caller must not take the
// result for a separate object.
RefPtr<CDrawingObject> CDrawingObject::MakeUnique() {
  if (HasAttachedObjects()) return RefPtr<CDrawingObject>(this);
  return CloneObject();
}

RefPtr<CDrawingObject> CDrawingObject::CloneObject() const {
  return DynamicRefCast<CDrawingObject>(Clone());
}

size_t CDrawingObject::MeasureNesting() const {
  return attached_ ? ChildrenNestingHeight(*attached_) : 0;
}

uint64_t CDrawingObject::MeasureExpanse() const {
  return AddExpanses(1, attached_ ? ChildrenExpanse(*attached_) : 0);
}

bool CDrawingObject::DrawContent(CRenderContext&, uint32_t) { return true; }

bool CDrawingObject::Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) {
  if (!IsVisible() && !(drawFlags & kDrawHidden)) return true;
  // Comes after the visibility test, so a skipped hidden object uses none of the budget. With 3
  // left, three objects are drawn; the fourth brings the counter to -1 and answers false.
  if (context.objectsLeftToDraw && --*context.objectsLeftToDraw < 0) return false;
  if (!context.path && context.device) {
    // Starts at 0 so that an object without the property switches off the overprint of the one
    // before.
    int16_t overprint = 0;
    (void)properties().GetValue(kPropertyOverprint, overprint);
    context.device->SetOverprint(overprint != 0);
  }
  // A transform that cannot be pushed skips this object, while true lets its siblings be drawn.
  // The pop is set up after a successful push and runs after the attribute scope has ended.
  if (!context.PushTransform(GetTransform())) return true;
  const ScopeExit pop([&] { context.PopTransform(); });
  const ObjectAttributeScope attributes(context, *this, simplify, drawFlags);
  return DrawContent(context, attributes.state());
}

bool CDrawingObject::Read(CRiffStream& stream) { return ReadBaseFields(stream); }

bool CDrawingObject::Write(CRiffStream& stream) { return WriteBaseFields(stream); }

bool CDrawingObject::SetVisible(bool visible) {
  return properties().SetValue(kPropertyVisible, visible ? 1 : 0);
}

bool CDrawingObject::IsUntransformed() const {
  return GetTransform().matrix == kIdentityMatrix && GetTransform().envelopes.items.empty();
}

void CDrawingObject::MapValidCaches(const CMatrix& matrix) {
  if (PathBoundsValid()) pathBounds_ = MapRectCorners(pathBounds_, matrix);
  if (DrawnBoundsValid()) drawnBounds_ = MapRectCorners(drawnBounds_, matrix);
}

void CDrawingObject::OffsetValidCaches(LongPoint delta) {
  if (PathBoundsValid()) OffsetLongRect(pathBounds_, delta);
  if (DrawnBoundsValid()) OffsetLongRect(drawnBounds_, delta);
}

// The cached rectangles already include the former transform, so they are mapped by the added
// matrix alone. Under an envelope, or for a General matrix, mapped corners are not relied on and
// the bounds are measured again.
void CDrawingObject::Transform(const CMatrix& matrix) {
  ConcatObjectTransform(CObjectTransform{.matrix = matrix}, transform());
  if (!GetTransform().envelopes.items.empty()) return InvalidateBounds();
  if (!PathBoundsValid() && !DrawnBoundsValid()) return;
  const MatrixClass kind = ClassifyMatrix(matrix);
  if (kind == MatrixClass::Identity) return;
  if (kind == MatrixClass::General) return InvalidateBounds();
  MapValidCaches(matrix);
}

// The cached rectangles are under the transform that goes, so its inverse takes them back. The
// reset comes last because the matrix is read until then.
void CDrawingObject::ResetTransform() {
  const CObjectTransform& current = GetTransform();
  if (!current.envelopes.items.empty()) {
    InvalidateBounds();
  } else if (PathBoundsValid() || DrawnBoundsValid()) {
    const MatrixClass kind = ClassifyMatrix(current.matrix);
    if (kind == MatrixClass::General)
      InvalidateBounds();
    else if (kind != MatrixClass::Identity)
      MapValidCaches(InvertMatrix(current.matrix));
  }
  transform_.reset();
}

// ResetTransform maps or invalidates the caches; rectangles that were valid before are then put
// back. They are right just when the object covers the same area without its transform. Bounds
// that were invalid stay so.
void CDrawingObject::ResetTransformKeepBounds() {
  const LongRect path = pathBounds_;
  const LongRect drawn = drawnBounds_;
  const uint16_t valid = stateFlags_;
  ResetTransform();
  if (!(valid & kPathBoundsInvalid)) {
    pathBounds_ = path;
    stateFlags_ &= ~kPathBoundsInvalid;
  }
  if (!(valid & kDrawnBoundsInvalid)) {
    drawnBounds_ = drawn;
    stateFlags_ &= ~kDrawnBoundsInvalid;
  }
}

void CDrawingObject::Rotate(DoublePoint centre, int32_t angle) {
  RotateAbout(centre, TenthsToRadians(angle), transform().matrix);
  InvalidateBounds();
}

void CDrawingObject::ScaleAbout(DoublePoint centre, double sx, double sy) {
  CMatrix scale;
  crv::ScaleAbout(centre, sx, sy, scale);
  Transform(scale);
}

void CDrawingObject::SetTransform(const CObjectTransform& transform) {
  CopyObjectTransform(transform, this->transform());
  InvalidateBounds();
}

void CDrawingObject::MoveTo(DoublePoint point) {
  CMatrix& matrix = transform().matrix;
  // Taken before tx and ty are overwritten. A translation does not change the size of the bounds,
  // so valid caches are shifted.
  const DoublePoint delta{point.x - matrix.tx, point.y - matrix.ty};
  matrix.tx = point.x;
  matrix.ty = point.y;
  OffsetValidCaches(Truncated(delta));
}

void CDrawingObject::Skew(DoublePoint about, int32_t angle, bool alongX) {
  SkewAbout(about, std::tan(TenthsToRadians(angle)), alongX, transform().matrix);
  InvalidateBounds();
}

void CDrawingObject::Offset(DoublePoint delta) {
  CMatrix& matrix = transform().matrix;
  matrix.tx += delta.x;
  matrix.ty += delta.y;
  OffsetValidCaches(Truncated(delta));
  UpdateAttachedBit();
}

void CDrawingObject::RenderBounds(CRenderContext& context, LongRect& bounds, BoundsMode mode,
                                  uint16_t drawFlags, uint16_t simplify) {
  const uint16_t flags = context.GetRenderFlags();
  const LongRect saved = context.bounds;
  // Declared before the attribute scope and so run after it, when the object's attributes are
  // already out of the context.
  const ScopeExit restore([&] {
    context.SetRenderFlags(flags);
    context.bounds = saved;
  });
  context.SetRenderFlags(static_cast<uint16_t>((flags & ~RF_DRAW) | RF_BOUNDS));
  const ObjectAttributeScope attributes(context, *this, simplify, drawFlags);
  ComputeBounds(&context, bounds, mode, attributes.state());
}

void RenderObject(CDrawingObject& object, CRenderContext& context, LongRect& bounds,
                  uint16_t drawFlags, uint16_t simplify) {
  object.RenderBounds(context, bounds, BoundsMode::Drawn, drawFlags, simplify);
}

namespace {

CRenderContext* MeasuringContext(CRenderContext* given) {
  if (given && !given->path) return given;
  CRenderContext* task = GetTaskRenderContext();
  return task && !task->path ? task : nullptr;
}

}  // namespace

// Apart from CachedBounds, so that only a measure without a context pays for the frame of one.
[[gnu::noinline]] void CDrawingObject::RenderBoundsAlone(LongRect& bounds, BoundsMode mode) {
  CRenderContext temporary;
  RenderBounds(temporary, bounds, mode, 0, 0);
}

const LongRect& CDrawingObject::CachedBounds(CRenderContext* context, BoundsMode mode) {
  const bool drawn = mode == BoundsMode::Drawn;
  LongRect& cache = drawn ? drawnBounds_ : pathBounds_;
  const uint16_t invalid = drawn ? kDrawnBoundsInvalid : kPathBoundsInvalid;
  if (stateFlags_ & invalid) {
    CRenderContext* measure = MeasuringContext(context);
    // ComputeChildrenBounds leaves `bounds` alone when no child has an extent, so an outdated
    // rectangle could otherwise survive.
    SetEmptyBounds(cache);
    // Simplify mask and draw flags are 0, so attributes that a parent imposes do not enter the
    // cached rectangle.
    if (measure)
      RenderBounds(*measure, cache, mode, 0, 0);
    else
      RenderBoundsAlone(cache, mode);
    stateFlags_ &= ~invalid;
  }
  return cache;
}

const LongRect& CDrawingObject::GetPathBounds(CRenderContext* context) {
  return CachedBounds(context, BoundsMode::Path);
}

const LongRect& CDrawingObject::GetDrawnBounds(CRenderContext* context) {
  return CachedBounds(context, BoundsMode::Drawn);
}

void CDrawingObject::InvalidateBounds() {
  stateFlags_ |= kPathBoundsInvalid | kDrawnBoundsInvalid;
  UpdateAttachedBit();
  // The hook is called for dimensions alone; an override in another kind is not reached from here.
  if (kind_ == ObjectKind::Dimension) BoundsInvalidated();
}

CRefObject* GetTextBody(const CDrawingObject* object) {
  return object && object->kind() == ObjectKind::Text ? object->TextBody() : nullptr;
}

void CDrawingObject::InvalidateDrawnBounds() {
  stateFlags_ |= kDrawnBoundsInvalid;
  UpdateAttachedBit();
}

// kHasAttached mirrors the list and is written with the object, so a change to the list has to be
// followed by this call. An allocated but empty list counts as none.
void CDrawingObject::UpdateAttachedBit() {
  if (attached_ && !attached_->empty())
    stateFlags_ |= kHasAttached;
  else
    stateFlags_ &= ~kHasAttached;
}

bool CDrawingObject::AttachObject(RefPtr<CDrawingObject> attached) {
  if (!attached) return false;
  if (!attached_) attached_ = std::make_unique<CObjectList>();
  if (attached_->Find(attached.get()) != attached_->size()) return false;
  attached_->AddTail(std::move(attached));
  UpdateAttachedBit();
  return true;
}

std::optional<size_t> CDrawingObject::FindAttachedObject(const CDrawingObject* attached) const {
  if (!attached_) return std::nullopt;
  const size_t position = attached_->Find(attached);
  if (position == attached_->size()) return std::nullopt;
  return position;
}

// Answers the object visited last. If the visit to the second of three returns false, the second
// comes back; if none does, the third. Null means that nothing was visited.
CDrawingObject* CDrawingObject::ForEachAttached(FunctionRef<bool(CDrawingObject&)> visit) const {
  CDrawingObject* last = nullptr;
  if (!attached_) return last;
  for (const auto& object : *attached_) {
    if (!object) continue;
    last = object.get();
    if (!visit(*object)) break;
  }
  return last;
}

bool CDrawingObject::ReadBaseFields(CRiffStream& stream) {
  for (;;) {
    const auto tag = stream.ReadTag();
    if (!tag) return false;
    bool read = true;
    switch (*tag) {
      case kTagBaseFieldsEnd: return true;
      case kItemObjectTransform: {
        // An item that cannot be read leaves the transform as it was.
        CObjectTransform t;
        read = ReadAttributeItem(stream, kItemObjectTransform, t);
        if (!read) break;
        if (IsStoredIdentity(t))
          transform_.reset();
        else
          transform_ = std::move(t);
        break;
      }
      case kItemValues: {
        // Just the attached bit is taken from the stream; the bits that tell whether the cached
        // bounds are valid remain the object's own.
        uint16_t attachedBit = stateFlags_ & kHasAttached;
        uint32_t flags = attributeFlags();
        read = ReadItemFields(stream, value1_, value2_, flags, attachedBit);
        setAttributeFlags(flags);
        stateFlags_ = (stateFlags_ & ~kHasAttached) | (attachedBit & kHasAttached);
        break;
      }
      case kItemPathBounds:
      case kItemDrawnBounds: {
        const bool drawn = *tag == kItemDrawnBounds;
        LongRect& cache = drawn ? drawnBounds_ : pathBounds_;
        // Read into a local, so that an item not reported as filled changes neither the cache nor
        // its flag.
        LongRect r;
        bool filled = false;
        read = ReadItemFieldsReporting(stream, filled, r.left, r.top, r.right, r.bottom);
        if (read && filled) {
          cache = r;
          stateFlags_ &= drawn ? ~kDrawnBoundsInvalid : ~kPathBoundsInvalid;
        }
        break;
      }
      case kTagObjectProperties: read = ReadObjectPropertyBlock(stream, *this); break;
      case kTagAttachedObjects: {
        auto list = std::make_unique<CObjectList>();
        read = ReadObjectFrames(stream, kTagAttachedObjectsEnd, *list);
        attached_ = std::move(list);
        break;
      }
      default: stream.SkipItem(*tag);
    }
    if (!read) return false;
  }
}

bool CDrawingObject::WriteBaseFields(CRiffStream& stream) const {
  if (!stream.WriteFields(kTagBaseFields) || !WriteObjectPropertyBlock(stream, *this) ||
      !WriteAttributeItem(stream, kItemObjectTransform,
                          stream.version() == 0x0100 && StoresIdentityTransformIn0100()
                              ? kDefaultObjectTransform
                              : GetTransform()))
    return false;
  const uint16_t attachedBit = stateFlags_ & kHasAttached;
  // Zero values count as default just with the attached bit set. With the bit clear the item is
  // written even if the rest is 0, so that the reader learns of the cleared bit.
  const bool defaults = !value1_ && !value2_ && !attributeFlags() && attachedBit;
  if (!defaults &&
      !WriteItemFields(stream, kItemValues, value1_, value2_, attributeFlags(), attachedBit))
    return false;
  if (DrawnBoundsValid() &&
      !WriteItemFields(stream, kItemDrawnBounds, drawnBounds_.left, drawnBounds_.top,
                       drawnBounds_.right, drawnBounds_.bottom))
    return false;
  if (attached_ && !attached_->empty()) {
    if (!stream.WriteFields(kTagAttachedObjects)) return false;
    for (const auto& object : *attached_)
      if (object && !object->Write(stream)) return false;
    if (!stream.WriteFields(kTagAttachedObjectsEnd)) return false;
  }
  return stream.WriteFields(kTagBaseFieldsEnd);
}

// With simplify 0x0002, draw flags 0x4011 and attribute flags 0x20100000, keep is 0x10 and impose
// 0x20. Keep removes 0x10 from the parent's 0x11, so `inherit` is 0x01. The children get
// 0x00024021: the mask, the draw flag 0x4000 unchanged, the imposed 0x20 and the 0x01 passed on.
uint32_t ComputeAttributeState(uint16_t simplify, uint16_t drawFlags, uint32_t attributeFlags,
                               uint16_t& inherit) {
  const uint16_t bits = attributeFlags >> 16;
  const uint8_t keep = bits & 0xFF;
  const uint8_t impose = bits >> 8;
  constexpr uint16_t kAll = 0x7F;
  inherit = drawFlags & kAll & ~keep;
  return uint32_t{simplify} << 16 | (drawFlags & 0xFF80) | ((impose | inherit) & kAll);
}

namespace {

// Whether a child lies outside the clip. Nothing is culled while bounds are measured or a path
// is open, nor under an envelope, its own or a parent's, whose bounds the corners do not give.
bool OutsideClip(CRenderContext& context, CDrawingObject& child) {
  if ((context.renderFlags & RF_BOUNDS) || context.path ||
      !child.GetTransform().envelopes.items.empty() ||
      context.transforms.stack.envelopeEntries != 0)
    return false;
  // These bounds include the child's own transform, which the context's stack does not hold yet,
  // so nothing is applied twice.
  const LongRect& own = child.GetDrawnBounds(&context);
  if (IsEmptyLongRect(own)) return false;
  // All four corners count, as the transform may rotate. A 10 by 10 square turned by 45 degrees
  // has two opposite corners at the same x, while all four span about 14.
  std::array<LongPoint, 4> corners{
      {{own.left, own.top}, {own.right, own.top}, {own.right, own.bottom}, {own.left, own.bottom}}};
  MapPointsToDevice(corners, context.transforms);
  return !LongRectsOverlap(PointsBounds(corners), context.deviceClip);
}

}  // namespace

bool DrawChildren(CRenderContext& context, uint16_t simplify, uint16_t drawFlags,
                  const CObjectList& list) {
  using DrawProgress = void();
  auto* progress = LookupService<DrawProgress>(SVC_DRAW_PROGRESS);
  const size_t count = list.size();
  for (size_t k = 0; k < count; ++k) {
    // Reversed with 3 children, k = 0, 1, 2 picks 2, 1, 0.
    const auto& child = list[(drawFlags & kDrawReversed) ? count - 1 - k : k];
    if (!child || OutsideClip(context, *child)) continue;
    // False ends the whole list, whereas a null or culled child is passed over without a progress
    // call.
    if (!child->Draw(context, simplify, drawFlags)) return false;
    if (progress) progress();
    if (!context.ContinueDrawing()) return false;
  }
  return true;
}

void ComputeChildrenBounds(LongRect& bounds, CRenderContext* context, BoundsMode mode,
                           uint32_t state, const CObjectList& list) {
  const auto drawFlags = static_cast<uint16_t>(state);
  const auto simplify = static_cast<uint16_t>(state >> 16);
  // The first extent overwrites `bounds`, so what the caller had there is not joined in. If no
  // child has an extent, `bounds` stays as it was given.
  bool first = true;
  for (const auto& child : list) {
    if (!child) continue;
    LongRect own = kEmptyLongRect;
    if (context)
      child->RenderBounds(*context, own, mode, drawFlags, simplify);
    else
      child->ComputeBounds(nullptr, own, mode, state);
    if (IsEmptyLongRect(own)) continue;
    if (first)
      bounds = own;
    else
      UnionLongRect(bounds, own, bounds);
    first = false;
  }
}

// The destination gets references to the same objects, not clones. The two lists must differ, as
// one grows while the other is walked.
CObjectList& CopyObjectListInto(const CObjectList& source, CObjectList& destination) {
  for (const auto& object : source) destination.AddTail(object);
  return destination;
}

uint32_t OrChildFlags(const CObjectList& list) {
  uint32_t flags = 0;
  for (const auto& child : list)
    if (child) flags |= child->GetFlags();
  return flags;
}

uint32_t SumChildCounts(const CObjectList& list) {
  uint32_t count = 0;
  for (const auto& child : list)
    if (child) count += child->CountObjects();
  return count;
}

// Children of heights 0 and 2 give 3; a list without objects gives 0.
size_t ChildrenNestingHeight(const CObjectList& list) {
  size_t height = 0;
  for (const auto& child : list)
    if (child) height = std::max(height, child->nestingHeight() + 1);
  return height;
}

// Stops at one above the limit, so a total beyond it can still be told from one that just reaches
// it. If the limit were 1000, 900 + 300 would give 1001.
uint64_t AddExpanses(uint64_t a, uint64_t b) { return std::min(a + b, kMaxExpandedObjects + 1); }

uint64_t ChildrenExpanse(const CObjectList& list) {
  uint64_t expanse = 0;
  for (const auto& child : list)
    if (child) expanse = AddExpanses(expanse, child->expanse());
  return expanse;
}

}  // namespace crv
