// Groups: drawing objects whose content is a list of children, drawn in order with the group's
// transform and attributes; the variant also clips its children to a rectangle.
#pragma once

#include "model/drawing_object.h"

namespace crv {

class CGroupObject : public CDrawingObject {
 public:
  CGroupObject() : CGroupObject(kTagGroupBody) {}
  // The children are shared with `children`.
  explicit CGroupObject(const CObjectList& children);
  // Shares the children, except that text, and groups holding text, are cloned.
  CGroupObject(const CGroupObject& other);

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  bool DrawContent(CRenderContext& context, uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CGroupObject>(*this); }
  bool Read(CRiffStream& stream) override;
  bool Write(CRiffStream& stream) override;
  uint32_t GetFlags() const override { return OrChildFlags(children_); }
  uint32_t CountObjects() const override { return 1 + SumChildCounts(children_); }

  CObjectList& children() { return children_; }
  const CObjectList& children() const { return children_; }
  void AddChild(RefPtr<CDrawingObject> child);

 protected:
  static constexpr ItemTag kTagGroupBody = 0x80000056;
  static constexpr ItemTag kTagVariantBody = 0x80000062;
  explicit CGroupObject(ItemTag body) : CDrawingObject(ObjectKind::Group), body_(body) {}
  size_t MeasureNesting() const override;
  uint64_t MeasureExpanse() const override;
  // The variant's own items inside the body.
  virtual bool ReadOwnItem(CRiffStream& stream, ItemTag tag);
  virtual bool WriteOwnItems(CRiffStream&) const { return true; }

 private:
  ItemTag body_;
  CObjectList children_;
};

class CGroupObjectVariant final : public CGroupObject {
 public:
  explicit CGroupObjectVariant(const LongRect* clip = nullptr);
  CGroupObjectVariant(const CGroupObjectVariant& other) = default;

  void ComputeBounds(CRenderContext* context, LongRect& bounds, BoundsMode mode,
                     uint32_t state) override;
  RefPtr<CRefObject> Clone() const override { return MakeRef<CGroupObjectVariant>(*this); }
  bool DrawContent(CRenderContext& context, uint32_t state) override;

  const LongRect& clip() const { return clip_; }
  void SetClip(const LongRect& clip) {
    clip_ = clip;
    InvalidateBounds();
  }

 private:
  bool ReadOwnItem(CRiffStream& stream, ItemTag tag) override;
  bool WriteOwnItems(CRiffStream& stream) const override;

  LongRect clip_;
};

// Whether a text object lies in the list, or in a group of it at any depth.
bool ContainsTextObject(const CObjectList& list);
bool GroupContainsTextObject(const CGroupObject& group);

}  // namespace crv
