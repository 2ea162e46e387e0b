// Path shapes: a drawing object whose outline is one path primitive, drawn with the shape's
// transform and attributes; the clipped shape also clips to a rectangle.
#pragma once

#include "model/drawing_object.h"
#include "model/primitives/path_primitive.h"

namespace crv {

class CPathShape : public CDrawingObject {
 public:
  explicit CPathShape(RefPtr<CPathPrimitive> primitive = nullptr)
      : CPathShape(kTagShapeBody, std::move(primitive)) {}
  // Shares the primitive.
  CPathShape(const CPathShape& other) = default;

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  bool DrawContent(CRenderContext& context, uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CPathShape>(*this); }
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  uint32_t GetFlags() const override { return primitive_ ? primitive_->GetFlags() : 0; }
  uint32_t CountObjects() const override;
  // Line ends belong to open outlines and fills to closed ones: another is not kept, though its
  // flag bits are.
  void SetLineEnds(const AttributeRecord* ends, uint16_t flags) override;
  void SetFill(const AttributeRecord* fill, uint16_t flags) override;

  CPathPrimitive* primitive() const { return primitive_.get(); }
  void SetPrimitive(RefPtr<CPathPrimitive> primitive);
  // The primitive, copied first when it is shared.
  CPathPrimitive* UniquePrimitive();

 protected:
  static constexpr ItemTag kTagShapeBody = 0x8000005C;
  static constexpr ItemTag kTagClippedBody = 0x80000066;
  CPathShape(ItemTag body, RefPtr<CPathPrimitive> primitive);
  size_t MeasureNesting() const override;
  uint64_t MeasureExpanse() const override;
  virtual bool ReadOwnItem(CRiffStream& stream, ItemTag tag);
  virtual bool WriteOwnItems(CRiffStream&) const { return true; }

 private:
  ItemTag body_;
  RefPtr<CPathPrimitive> primitive_;
};

class CClippedShape final : public CPathShape {
 public:
  explicit CClippedShape(RefPtr<CPathPrimitive> primitive = nullptr,
                         const LongRect* clip = nullptr);
  CClippedShape(const CClippedShape& other) = default;

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CClippedShape>(*this); }
  bool DrawContent(CRenderContext& context, uint32_t state) override;

  const LongRect& clip() const { return clip_; }

 private:
  bool ReadOwnItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteOwnItems(CRiffStream& stream) const override;

  LongRect clip_;
};

}  // namespace crv
