// The scene node that holds other nodes: its transform, appearance and line style apply to
// everything below it, and it renders and bounds its children in order, each under its own node
// state. Children may be shared, within one group or across groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene3d/graph/node3d.h"

namespace crv {

inline constexpr uint32_t kGroup3DTypeId = 0x101E;
// Groups nest at most this deep, in a stream and in a walk.
inline constexpr size_t kMaxGroupDepth = 64;
// The most nodes one walk of a group visits: shared children would otherwise multiply the work
// by their number at every level.
inline constexpr size_t kMaxGroupVisits = 1'000'000;

class CGroup3D final : public CNode3D {
 public:
  CGroup3D() = default;
  // Shares the children.
  CGroup3D(const CGroup3D& source);
  CGroup3D& operator=(const CGroup3D&) = delete;

  RefPtr<CRefObject> Clone() const override { return MakeRef<CGroup3D>(*this); }
  uint32_t TypeId() const override { return kGroup3DTypeId; }
  // Keeps the children read before a failure.
  [[nodiscard]] bool Read(CObjectStream3D& stream) override;
  [[nodiscard]] bool Write(CObjectStream3D& stream) const override;
  // Every child, whatever the others answer; the result is the last child's, 1 without any.
  [[nodiscard]] bool Render(RenderPass3D& pass) override;
  // The union of the children's bounds in the group's coordinates; false when no child has any.
  [[nodiscard]] bool GetBounds(Box3D& box, int32_t argument) override;

  // A null node is not added.
  [[nodiscard]] bool AddChild(RefPtr<CNode3D> node);
  const std::vector<RefPtr<CNode3D>>& children() const { return children_; }
  bool changed() const { return changed_; }

 private:
  std::vector<RefPtr<CNode3D>> children_;
  Box3D bounds_;
  bool changed_ = true;
};

}  // namespace crv
