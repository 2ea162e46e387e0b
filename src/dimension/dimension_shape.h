// The base classes of dimension lines (drawing objects of kind 7). A dimension measures in
// transformed space but draws untransformed: its geometry is rebuilt, in world units, from its
// points under the combined transform of the object and the groups around it, so that text and
// arrowheads keep their size and stay readable however the drawing is scaled or turned.
#pragma once

#include <cstdint>
#include <vector>

#include "dimension/dimension_geometry.h"
#include "dimension/dimension_text.h"
#include "geometry/matrix.h"
#include "model/drawing_object.h"

namespace crv {

constexpr ItemTag kTagDimensionShape = 0x800000B0;
constexpr ItemTag kTagDimensionShapeEnd = 0x800000B1;
constexpr ItemTag kTagLabelledDimension = 0x800000B2;
constexpr ItemTag kTagLabelledDimensionEnd = 0x800000B3;
constexpr ItemTag kItemLabelPlacement = 178;
// What GetFlags answers for every dimension.
constexpr uint32_t kDimensionFlags = 16;

enum LabelOrientation : int16_t {
  kOrientationNone = -1,
  kOrientationUpright = 0,
  kOrientationAlong = 1,
  kOrientationHorizontal = 2,
  kOrientationAxes = 3,
  kOrientationFixed = 4,
};

enum LabelPlacement : int16_t {
  kPlacementNone = -1,
  kPlacementFree = 0,
  kPlacementStart = 1,
  kPlacementCentre = 2,
  kPlacementEnd = 3,
};

class CDimensionShape : public CDrawingObject {
 public:
  explicit CDimensionShape(DimensionKind subtype);
  CDimensionShape(const CDimensionShape& other) = default;

  // Draws in world units: the transforms are taken off the context meanwhile, and the geometry
  // is rebuilt first when they changed.
  bool Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) override;
  uint32_t GetFlags() const override { return kDimensionFlags; }
  uint32_t CountObjects() const override { return 1; }

  // Rebuilds the geometry from the points under the context matrix; clears the dirty mark.
  virtual bool Rebuild();
  // The dimension as a group of plain objects.
  virtual RefPtr<CDrawingObject> ConvertToObjects() = 0;

  DimensionKind subtype() const { return subtype_; }
  bool dirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }
  const CMatrix& contextMatrix() const { return contextMatrix_; }

 protected:
  // Takes every transform off a context for its life and puts them back whole, envelopes
  // included; with `track`, a combined transform that differs from the one the geometry was
  // built under marks it dirty.
  class [[nodiscard]] StrippedTransforms {
   public:
    StrippedTransforms(CRenderContext& context, CDimensionShape* track);
    StrippedTransforms(const StrippedTransforms&) = delete;
    StrippedTransforms& operator=(const StrippedTransforms&) = delete;
    ~StrippedTransforms();

   private:
    CRenderContext& context_;
    std::vector<CObjectTransform> stripped_;
  };

  void BoundsInvalidated() override { dirty_ = true; }
  void ClearDirty() { dirty_ = false; }
  // The group 0x800000B0 ... 0x800000B1, read after its opening tag.
  [[nodiscard]] bool ReadShapeGroup(CRiffStream& stream);
  [[nodiscard]] bool WriteShapeGroup(CRiffStream& stream) const;

 private:
  DimensionKind subtype_;
  bool dirty_ = true;
  CMatrix contextMatrix_;
};

// A dimension with a label that shows the measured value. The label keeps the dimension's fill
// and font.
class CLabelledDimension : public CDimensionShape {
 public:
  CLabelledDimension(DimensionKind subtype, LongPoint anchor, RefPtr<CDimensionText> label,
                     int16_t orientation, int16_t angle, int16_t placement,
                     int16_t verticalPlacement, bool labelShown);
  CLabelledDimension(const CLabelledDimension& other) = default;

  bool Rebuild() override;
  virtual int32_t GetMeasuredLength() const = 0;
  // The label's position for placements 1 to 3; `side` is 1 when the label is turned over.
  virtual LongPoint GetLabelAnchor(bool side) const = 0;

  void SetOrientation(int16_t mode, int16_t angle);
  void SetPlacement(int16_t placement);
  void SetVerticalPlacement(int16_t value);
  // Applies the orientation mode to a label angle found for the line.
  void ApplyAngle(int16_t angle);

  const AttributeRecord* GetLineStyle() const;
  const AttributeRecord* GetLineEnds() const;
  const AttributeRecord* GetFill() const;
  const AttributeRecord* GetEffect() const;
  const FontRecord* GetFontRecord() const;
  void SetFill(const AttributeRecord* fill, uint16_t flags) override;
  void SetFontRecord(const FontRecord* font, uint16_t flags) override;

  CDimensionText* label() const { return label_.get(); }
  // The label, copied first when shared; null without one.
  CDimensionText* UniqueLabel();
  LongPoint anchor() const { return anchor_; }
  void SetAnchor(LongPoint anchor);
  int16_t orientation() const { return orientation_; }
  int16_t angle() const { return angle_; }
  int16_t placement() const { return placement_; }
  int16_t verticalPlacement() const { return verticalPlacement_; }
  bool labelShown() const { return options_ & kLabelShown; }
  LongPoint transformedAnchor() const { return transformedAnchor_; }
  // Identity, moved to the label's position and turned by its angle.
  CMatrix LabelMatrix() const;

 protected:
  // The group 0x800000B2 ... 0x800000B3, read after its opening tag, and all of it.
  [[nodiscard]] bool ReadLabelledGroup(CRiffStream& stream);
  [[nodiscard]] bool WriteLabelledGroup(CRiffStream& stream);
  void setTransformedAnchor(LongPoint point) { transformedAnchor_ = point; }

 private:
  static constexpr uint8_t kLabelShown = 0x01;
  bool ReadLabel(CRiffStream& stream);

  LongPoint anchor_;
  int16_t orientation_ = kOrientationNone;
  int16_t angle_ = 0;
  int16_t placement_ = kPlacementNone;
  int16_t verticalPlacement_ = -1;
  uint8_t options_ = 0;
  LongPoint transformedAnchor_{};
  RefPtr<CDimensionText> label_;
};

}  // namespace crv
