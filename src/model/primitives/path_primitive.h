// The geometry of a path shape: one shareable outline (rectangle, ellipse or arc, regular polygon
// or star, line, free poly-curve, or a compound of several shapes) that knows its points, moves
// and transforms itself, and stores itself in one frame of the drawing stream.
#pragma once

#include <cstdint>
#include <span>

#include "geometry/elements/element_list.h"
#include "geometry/point_rect.h"
#include "geometry/transforms/object_transform.h"
#include "model/ref_object.h"
#include "model/riff/item_tags.h"

namespace crv {

class CPolyPrimitive;
class CRenderContext;
class CRiffStream;

enum PrimitiveType : uint16_t {
  PRIM_UNKNOWN = 0,
  PRIM_RECT = 1,
  PRIM_ELLIPSE = 2,
  PRIM_POLYGON = 3,
  PRIM_LINE = 4,
  PRIM_POLY = 5,
  PRIM_COMPOUND = 6,
};

// The code of each class's group in the frame; the group closes with code + 1.
enum PrimitiveCode : uint16_t {
  kCodeEllipse = 114,
  kCodeLine = 116,
  kCodePolygon = 118,
  kCodeCompound = 120,
  kCodePoly = 122,
  kCodeRect = 124,
};

class CPathPrimitive : public CRefObject {
 public:
  explicit CPathPrimitive(PrimitiveType type) : type_(type) {}

  RefPtr<CRefObject> Clone() const final { return Copy(); }
  // A new primitive of the same class and values, or null.
  virtual RefPtr<CPathPrimitive> Copy() const = 0;
  // The same outline as Bézier or polyline points; null for a class that cannot convert.
  virtual RefPtr<CPolyPrimitive> ToPoly() const;
  // The box of the outline's geometry under `matrix`.
  virtual LongRect GetBounds(const CMatrix& matrix) const = 0;
  virtual uint16_t GetNodeCount() const = 0;
  virtual uint16_t GetPointCount() const = 0;
  // Copies up to `out.size()` reference points; answers how many.
  virtual uint16_t GetPoints(std::span<LongPoint> out) const = 0;
  // The outline as graphic elements: in Bézier form with `asBezier`, else flattened.
  virtual bool AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const = 0;
  virtual uint32_t GetFlags() const { return 0; }
  virtual uint32_t CountObjects() const { return 0; }
  // Draws the outline through the context's drawing operations; with a path open on the context,
  // they add their figures to it.
  virtual bool AddToPath(CRenderContext& context, uint32_t value) const = 0;
  virtual void Offset(LongPoint delta) = 0;
  virtual void Transform(const CObjectTransform& transform) = 0;
  // The frame after its opening tag, and the whole frame.
  virtual bool Read(CRiffStream& stream);
  virtual bool Write(CRiffStream& stream);
  // How deep drawing objects nest inside, as read.
  virtual size_t nestingHeight() const { return 0; }
  // How many drawing objects drawing the outline draws, as CDrawingObject::expanse() counts.
  virtual uint64_t expanse() const { return 0; }

  PrimitiveType type() const { return type_; }
  bool IsClosed() const;

 protected:
  CPathPrimitive(const CPathPrimitive&) = default;
  // The closed test of the classes whose closure the type alone does not tell.
  virtual bool ClosedFigure() const { return true; }

 private:
  PrimitiveType type_;
};

PrimitiveType GetPrimitiveType(const CPathPrimitive* primitive);

// Line ends apply to the figures drawn while one of these lives: an open figure's.
class [[nodiscard]] LineEndsScope {
 public:
  LineEndsScope(CRenderContext& context, bool open);
  LineEndsScope(const LineEndsScope&) = delete;
  LineEndsScope& operator=(const LineEndsScope&) = delete;
  ~LineEndsScope();

 private:
  CRenderContext& context_;
  uint16_t flags_;
};
// Rounds half away from zero; the product is taken in 64 bits.
int32_t PercentOf(int32_t value, int32_t percent);

}  // namespace crv
