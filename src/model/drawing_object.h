// The base of every drawing object: its kind, its transform, the two cached bounding rectangles,
// the objects attached to it, and through its drawable its property bag and attributes. It also
// holds the stream form of these base fields, which every class writes inside its own group.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/function_ref.h"
#include "base/heap_optional.h"
#include "geometry/point_rect.h"
#include "geometry/transforms/object_transform.h"
#include "model/drawable.h"
#include "model/object_list.h"
#include "model/ref_object.h"

namespace crv {

enum class ObjectKind : uint16_t {
  Unknown = 0,
  PathShape = 1,
  Text = 2,
  Bitmap = 3,
  PictureHolder = 4,
  Group = 5,
  Scene = 6,
  Dimension = 7,
};

// The bounds modes: the geometry alone, or all that drawing covers.
enum class BoundsMode : uint16_t { Path = 0, Drawn = 1 };

constexpr ItemTag kTagBaseFields = 0x80000052;
constexpr ItemTag kTagBaseFieldsEnd = 0x80000053;
constexpr ItemTag kTagAttachedObjects = 0x80000054;
constexpr ItemTag kTagAttachedObjectsEnd = 0x80000055;

// The most objects that one drawing may stand for once a shared object counts each time it is
// named: five times the 200,000 figures of the largest drawings we draw, far beyond what anyone
// made by hand, and still drawn in seconds when each covers the whole surface. A few kilobytes
// of groups that each name the one below twice stand for 2^40 objects, which no machine draws:
// such a file is refused as it is read.
inline constexpr uint64_t kMaxExpandedObjects = uint64_t{1} << 20;
// The most drawing objects one page draws: twice what a drawing may stand for, so that patterns
// and symbols may still repeat small objects many times. Each pattern render is bounded, but a
// thousand shapes whose tiles are large shared groups would still draw for hours; past this
// bound the page fails.
inline constexpr int64_t kMaxDrawnObjects = int64_t{2} << 20;

class CDrawingObject;

// A copy made of a drawing object, with the object it was made from.
struct ObjectCopy {
  const CDrawingObject* original;
  CDrawingObject* copy;
};

class CDrawingObject : public CRefObject, public CDrawable {
 public:
  explicit CDrawingObject(ObjectKind kind);
  // Copies everything but the count; the attached list is new and holds the same objects.
  CDrawingObject(const CDrawingObject& other);
  CDrawingObject& operator=(const CDrawingObject&) = delete;

  // Hidden objects draw only with kDrawHidden; the content gets the attribute state.
  bool Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) override;
  // The object itself when it has attached objects, otherwise a clone.
  virtual RefPtr<CDrawingObject> MakeUnique();
  // The bounds of the object under its own transform, in the units of its parent, with the
  // attributes that the context has installed; the geometry alone without a context.
  virtual void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                             uint32_t state) = 0;
  // ComputeBounds with the object's own attributes installed as drawing installs them, in the
  // context's bounds mode; the context is as it was afterwards. Each class applies its own
  // transform, so that bounds stay in the parent's units whatever the context has pushed.
  virtual void RenderBounds(CRenderContext& context, LongRect& bounds, BoundsMode mode,
                            uint16_t drawFlags, uint16_t simplify);
  virtual bool DrawContent(CRenderContext& context, uint32_t state);
  RefPtr<CRefObject> Clone() const override = 0;
  RefPtr<CDrawingObject> CloneObject() const;
  // Reads the whole frame after its opening tag; the base reads the base group.
  virtual bool Read(CRiffStream& stream);
  // Writes the whole frame; the base writes the base group.
  virtual bool Write(CRiffStream& stream);
  bool SetVisible(bool visible);
  virtual uint32_t GetFlags() const { return 0; }
  virtual uint32_t CountObjects() const { return 1; }
  // How deep objects nest inside this one, as read: 0 for an object that holds none.
  size_t nestingHeight() const { return nesting_; }
  // How many objects drawing this one draws, itself included, as read: a shared object counts
  // each time it is named. It stops growing past kMaxExpandedObjects.
  uint64_t expanse() const { return expanse_; }
  // Measures both again from the children's, after a read.
  void UpdateNestingHeight() {
    nesting_ = MeasureNesting();
    expanse_ = MeasureExpanse();
  }

  const CObjectTransform& GetTransform() const {
    return transform_ ? *transform_ : kDefaultObjectTransform;
  }
  bool IsUntransformed() const;
  virtual void Transform(const CMatrix& matrix);
  virtual void ResetTransform();
  void ResetTransformKeepBounds();
  // Tenths of a degree about `centre`.
  virtual void Rotate(DoublePoint centre, int32_t angle);
  virtual void ScaleAbout(DoublePoint centre, double sx, double sy);
  virtual void SetTransform(const CObjectTransform& transform);
  void MoveTo(DoublePoint point);
  void MoveTo(LongPoint point) { MoveTo(PointToDoublePoint(point)); }
  virtual void Skew(DoublePoint about, int32_t angle, bool alongX);
  virtual void Offset(DoublePoint delta);
  void Offset(LongPoint delta) { Offset(PointToDoublePoint(delta)); }

  // The cached bounds, computed when invalid on `context`, else on the task's, else on a
  // temporary one; never on a context with an open path, which would take the figures.
  const LongRect& GetPathBounds(CRenderContext* context = nullptr);
  const LongRect& GetDrawnBounds(CRenderContext* context = nullptr);
  void InvalidateBounds();
  void InvalidateDrawnBounds();
  bool PathBoundsValid() const { return !(stateFlags_ & kPathBoundsInvalid); }
  bool DrawnBoundsValid() const { return !(stateFlags_ & kDrawnBoundsInvalid); }

  // False for a null object or one already attached.
  bool AttachObject(RefPtr<CDrawingObject> attached);
  const CObjectList* attachedObjects() const { return attached_.get(); }
  // The position of `attached` in the attached list, or none.
  std::optional<size_t> FindAttachedObject(const CDrawingObject* attached) const;
  // Calls `visit` with each attached object until it answers false; answers the object at which
  // it stopped, or the last one.
  CDrawingObject* ForEachAttached(FunctionRef<bool(CDrawingObject&)> visit) const;
  bool HasAttachedObjects() const { return stateFlags_ & kHasAttached; }

  ObjectKind kind() const { return kind_; }
  uint32_t value1() const { return value1_; }
  uint32_t value2() const { return value2_; }
  void setValues(uint32_t value1, uint32_t value2) {
    value1_ = value1;
    value2_ = value2;
  }

  // Text objects whose bodies are linked frames: the chain's shared cell, null otherwise. Given
  // copies of objects with their originals, the chain's members among them are linked again as
  // one new chain, in the chain's order; false when that fails.
  virtual const CRefObject* TextChainCell() const { return nullptr; }
  virtual bool LinkChainCopies(std::span<const ObjectCopy>) const { return true; }

  // The base group, for the classes' own readers and writers; read after its opening tag.
  [[nodiscard]] bool ReadBaseFields(CRiffStream& stream);
  [[nodiscard]] bool WriteBaseFields(CRiffStream& stream) const;

 protected:
  void AttributesChanged() override { InvalidateBounds(); }
  // Hooks of the classes on higher floors: a dimension line rebuilds itself once its bounds go;
  // a text object whose frame has its own shape stores the identity transform in version 0x0100
  // files; a text object answers its shared body.
  virtual void BoundsInvalidated() {}
  virtual bool StoresIdentityTransformIn0100() const { return false; }
  virtual CRefObject* TextBody() const { return nullptr; }
  friend CRefObject* GetTextBody(const CDrawingObject* object);
  virtual size_t MeasureNesting() const;
  virtual uint64_t MeasureExpanse() const;
  CObjectTransform& transform() { return transform_ ? *transform_ : transform_.emplace(); }

 private:
  enum StateFlag : uint16_t {
    kPathBoundsInvalid = 0x01,
    kDrawnBoundsInvalid = 0x02,
    kHasAttached = 0x04,
  };
  void UpdateAttachedBit();
  void MapValidCaches(const CMatrix& matrix);
  void OffsetValidCaches(LongPoint delta);
  const LongRect& CachedBounds(CRenderContext* context, BoundsMode mode);
  void RenderBoundsAlone(LongRect& bounds, BoundsMode mode);

  ObjectKind kind_;
  uint16_t stateFlags_ = kPathBoundsInvalid | kDrawnBoundsInvalid;
  uint32_t value1_ = 0;
  uint32_t value2_ = 0;
  // Most objects keep the identity: theirs is made when first changed.
  HeapOptional<CObjectTransform> transform_;
  LongRect pathBounds_{};
  LongRect drawnBounds_{};
  std::unique_ptr<CObjectList> attached_;
  size_t nesting_ = 0;
  uint64_t expanse_ = 1;
};

// The bounds of what drawing the object covers, line widths and effects included.
void RenderObject(CDrawingObject& object, CRenderContext& context, LongRect& bounds,
                  uint16_t drawFlags, uint16_t simplify);

// The state that an object's content hands its children as draw flags, from the draw flags and
// simplify mask it was drawn with and its attribute flags; `inherit` gets the attribute bits
// that the object takes from its parent rather than its own.
uint32_t ComputeAttributeState(uint16_t simplify, uint16_t drawFlags, uint32_t attributeFlags,
                               uint16_t& inherit);

// The path shape's primitive, or null for another kind.
class CPathPrimitive;
const CPathPrimitive* GetShapePrimitive(const CDrawingObject* object);
// The text body of a text object, or null for another kind.
CRefObject* GetTextBody(const CDrawingObject* object);

// Children of composite objects. Drawing goes last to first for negative draw flags, and stops
// when a child says so.
bool DrawChildren(CRenderContext& context, uint16_t simplify, uint16_t drawFlags,
                  const CObjectList& list);
void ComputeChildrenBounds(LongRect& bounds, CRenderContext* context, BoundsMode mode,
                           uint32_t state, const CObjectList& list);
uint32_t OrChildFlags(const CObjectList& list);
// Appends the source's objects, shared, to `destination`.
CObjectList& CopyObjectListInto(const CObjectList& source, CObjectList& destination);
uint32_t SumChildCounts(const CObjectList& list);
size_t ChildrenNestingHeight(const CObjectList& list);
// The sum of the children's expanses, held at kMaxExpandedObjects + 1.
uint64_t ChildrenExpanse(const CObjectList& list);
// A sum of expanses, held at kMaxExpandedObjects + 1.
uint64_t AddExpanses(uint64_t a, uint64_t b);

}  // namespace crv
