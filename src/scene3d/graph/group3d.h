// The scene node that holds other nodes. Its transform, appearance and line style apply to
// everything below it; rendering renders each child under the child's own node state, and the
// bounds are the union of the children's in the group's coordinates. Nesting and the nodes one
// operation visits are limited, so that a damaged or self-sharing graph cannot run away.
#pragma once

#include <cstdint>
#include <vector>

#include "scene3d/graph/node3d.h"

namespace crv {

inline constexpr uint32_t kGroup3DTypeId = 0x101E;
// Groups nested deeper than this fail to read, render nothing and have no bounds.
inline constexpr int kMaxGroupDepth = 64;
// One render or bounds walk visits at most this many group children.
inline constexpr int64_t kMaxGroupVisits = 1'000'000;

class CGroup3D final : public CNode3D {
 public:
  CGroup3D() = default;
  // Shares the children.
  CGroup3D(const CGroup3D& source) = default;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CGroup3D>(*this); }
  uint32_t TypeId() const override { return kGroup3DTypeId; }
  // Keeps the children read before a failure.
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // A failing child does not stop the others; the answer is the last child's, true for none.
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  // Recomputed on every call; false when no child has bounds.
  [[nodiscard]] bool GetBounds(Box3D& box, int32_t argument) override;

  // A null node is not added.
  bool AddChild(RefPtr<CNode3D> node);
  const std::vector<RefPtr<CNode3D>>& children() const { return children_; }

 private:
  std::vector<RefPtr<CNode3D>> children_;
  Box3D bounds_;
  bool changed_ = true;
};

}  // namespace crv
