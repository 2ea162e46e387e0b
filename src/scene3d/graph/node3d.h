// Scene nodes: every node carries its local transform, an appearance, a 3D line style and the
// totals of the last counting pass. The shape node adds one geometry; geometry classes derive
// from CGeometry3D.
#pragma once

#include <cstdint>

#include "scene3d/graph/appearance.h"
#include "scene3d/math/box3d.h"
#include "scene3d/math/transform3d.h"
#include "scene3d/records/object3d.h"
#include "scene3d/render/render_state.h"

namespace crv {

struct RenderPass3D;

inline constexpr uint32_t kShape3DTypeId = 0x103E;

class CNode3D : public CObject3D {
 public:
  // Hands the node's faces to the pass.
  [[nodiscard]] virtual bool Render(RenderPass3D& pass) = 0;
  // The bounds in the node's own coordinates.
  [[nodiscard]] virtual bool GetBounds(Box3D& box, int32_t argument) = 0;
  // GetBounds, moved by the appearance's offset.
  [[nodiscard]] bool GetOffsetBounds(Box3D& box, int32_t argument);

  // The node part of every node body: transform, flags, nodeWord, appearance, line style.
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;

  const Transform3D& transform() const { return transform_; }
  void SetTransform(const Transform3D& transform) { transform_ = transform; }
  const RefPtr<CAppearance3D>& appearance() const { return appearance_; }
  void SetAppearance(RefPtr<CAppearance3D> appearance) { appearance_ = std::move(appearance); }
  const RefPtr<CObject3D>& GetExtra() const { return extra_; }
  void SetExtra(RefPtr<CObject3D> extra) { extra_ = std::move(extra); }
  SizeEstimate3D& estimate() { return estimate_; }
  uint16_t nodeWord() const { return nodeWord_; }

 private:
  Transform3D transform_;
  SizeEstimate3D estimate_;
  uint16_t nodeWord_ = 0;
  RefPtr<CAppearance3D> appearance_;
  RefPtr<CObject3D> extra_;
};

class CGeometry3D : public CObject3D {
 public:
  // Non-zero on success: some classes answer a count.
  [[nodiscard]] virtual int32_t GetBounds(Box3D& box) = 0;
  // The shape node's detail: a chord tolerance or a segment count, as the class defines.
  virtual void SetDetail(int32_t) {}
  // Emits the faces for the pass's render mode, or the size estimate in mode -2.
  [[nodiscard]] virtual bool Render(RenderPass3D& pass) = 0;
  [[nodiscard]] virtual bool EstimateSize(RenderPass3D& pass) = 0;

  // A closed solid culls the faces turned away from the eye.
  bool closed() const { return closed_; }

 protected:
  explicit CGeometry3D(bool closed) : closed_(closed) {}
  bool closed_;
  uint8_t secondFlag_ = 0;
};

class CShape3D : public CNode3D {
 public:
  RefPtr<CRefObject> Clone() const override { return MakeRef<CShape3D>(*this); }
  uint32_t TypeId() const override { return kShape3DTypeId; }
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;

  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  [[nodiscard]] bool GetBounds(Box3D& box, int32_t argument) override;
  virtual void SetGeometry(RefPtr<CGeometry3D> geometry);
  // Refuses values of 0 and below.
  [[nodiscard]] virtual bool SetDetail(int32_t detail);

  const RefPtr<CGeometry3D>& geometry() const { return geometry_; }
  int32_t detail() const { return detail_; }
  bool changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

 protected:
  void MarkChanged() { changed_ = true; }

 private:
  RefPtr<CGeometry3D> geometry_;
  // The geometry's bounds as last reported.
  Box3D bounds_;
  Box3D bounds2_;
  bool changed_ = true;
  int32_t detail_ = 0;
};

// Renders any node: in a counting pass, around the node's Render, collects its size estimate.
[[nodiscard]] bool RenderNode3D(CNode3D& node, RenderPass3D& pass);

}  // namespace crv
