// An ellipse, or an arc of it (traced either way), a chord or a pie.
#pragma once

#include "model/primitives/built_in_primitive.h"

namespace crv {

enum EllipseSubtype : int16_t {
  kEllipseFull = 0,
  kEllipseArcBackward = 1,  // traced from the end point back to the start point
  kEllipseArc = 2,
  kEllipseChord = 3,
  kEllipsePie = 4,
};

class CEllipsePrimitive final : public CBuiltInPrimitive {
 public:
  // A full ellipse, start and end at the middle of the top edge.
  explicit CEllipsePrimitive(const LongRect& rect);
  CEllipsePrimitive(const LongRect& rect, LongPoint start, LongPoint end, int16_t subtype)
      : CBuiltInPrimitive(PRIM_ELLIPSE, kCodeEllipse),
        subtype_(subtype),
        start_(start),
        end_(end),
        rect_(rect) {}

  RefPtr<CPathPrimitive> Copy() const override { return MakeRef<CEllipsePrimitive>(*this); }
  RefPtr<CPolyPrimitive> ToPoly() const override;
  uint16_t GetNodeCount() const override;
  uint16_t GetPointCount() const override { return subtype_ == kEllipseFull ? 1 : 2; }
  uint16_t GetPoints(std::span<LongPoint> out) const override;
  bool AppendElements(CElementList& list, bool asBezier, uint16_t flatness) const override;
  bool AddToPath(CRenderContext& context, uint32_t value) const override;
  void Offset(LongPoint delta) override;
  void Transform(const CObjectTransform& transform) override;

  int16_t subtype() const { return subtype_; }
  LongPoint start() const { return start_; }
  LongPoint end() const { return end_; }
  const LongRect& rect() const { return rect_; }

 private:
  bool ClosedFigure() const override {
    return subtype_ != kEllipseArcBackward && subtype_ != kEllipseArc;
  }
  bool ReadItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteItems(CRiffStream& stream) const override;

  int16_t subtype_ = kEllipseFull;
  LongPoint start_;
  LongPoint end_;
  LongRect rect_;
};

}  // namespace crv
