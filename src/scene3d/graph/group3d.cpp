#include "scene3d/graph/group3d.h"

#include <new>

#include "scene3d/math/vector_records.h"
#include "scene3d/records/typed_record.h"
#include "scene3d/render/render_pass.h"

namespace crv {

namespace {

constexpr uint32_t kGroupCountBytes = 2;

// How deep the walks of groups are and how many nodes the outermost walk has visited. Scenes
// are walked from the calling task only.
struct GroupWalk {
  size_t depth = 0;
  size_t visits = 0;
};
GroupWalk& Walk() {
  static GroupWalk walk;
  return walk;
}

// One level of a walk; `entered` is false beyond the limits.
class ScopedGroupLevel {
 public:
  ScopedGroupLevel() {
    GroupWalk& walk = Walk();
    if (walk.depth == 0) walk.visits = 0;
    entered_ = walk.depth < kMaxGroupDepth;
    if (entered_) ++walk.depth;
  }
  ScopedGroupLevel(const ScopedGroupLevel&) = delete;
  ScopedGroupLevel& operator=(const ScopedGroupLevel&) = delete;
  ~ScopedGroupLevel() {
    if (entered_) --Walk().depth;
  }
  bool entered() const { return entered_; }
  // Counts a node; false once the walk has visited as many as it may.
  static bool Visit() { return ++Walk().visits <= kMaxGroupVisits; }

 private:
  bool entered_;
};

}  // namespace

CGroup3D::CGroup3D(const CGroup3D& source)
    : CNode3D(source), bounds_(source.bounds_), changed_(source.changed_) {
  for (const auto& child : source.children_) {
    if (!AddChild(child)) break;
  }
}

bool CGroup3D::AddChild(RefPtr<CNode3D> node) {
  if (!node) return false;
  try {
    children_.push_back(std::move(node));
  } catch (const std::bad_alloc&) {
    return false;
  }
  changed_ = true;
  return true;
}

bool CGroup3D::Read(CObjectStream3D& stream) {
  const ScopedGroupLevel level;
  if (!level.entered()) return false;
  uint32_t type = 0;
  int16_t count = 0;
  if (!CNode3D::Read(stream) || !stream.SkipHeader() || !stream.stream().ReadFields(count) ||
      count < 0 || !stream.EndRead(type))
    return false;
  for (int16_t i = 0; i < count; ++i) {
    RefPtr<CNode3D> child;
    if (!ReadObjectAs3D(stream, child, Class3DGroup::Node)) return false;
    // A reference to an object not read whole adds nothing.
    if (child && !AddChild(std::move(child))) return false;
  }
  return true;
}

bool CGroup3D::Write(CObjectStream3D& stream) const {
  if (children_.size() > kMaxStoredCount3D) return false;
  const auto count = static_cast<int16_t>(children_.size());
  if (!CNode3D::Write(stream) || !stream.BeginWrite(kGroup3DTypeId, kGroupCountBytes) ||
      !stream.stream().WriteFields(count) || !stream.EndWrite(kGroup3DTypeId))
    return false;
  for (const auto& child : children_) {
    int32_t number = 0;
    if (!WriteObject3D(*child, number, stream)) return false;
  }
  return true;
}

bool CGroup3D::Render(RenderPass3D& pass) {
  const ScopedGroupLevel level;
  if (!level.entered()) return false;
  bool result = true;
  for (const auto& child : children_) {
    if (!ScopedGroupLevel::Visit()) return false;
    if (pass.renderMode == kRenderModeHook) {
      result = RenderNode3D(*child, pass);
      continue;
    }
    PushRenderState(pass.state);
    EnterNode(*child, pass.state);
    result = RenderNode3D(*child, pass);
    PopRenderState(pass.state);
  }
  return result;
}

bool CGroup3D::GetBounds(Box3D& box, int32_t argument) {
  const ScopedGroupLevel level;
  if (!level.entered()) return false;
  // The bounds are found again on every call: a child may have moved.
  bool found = false;
  for (const auto& child : children_) {
    if (!ScopedGroupLevel::Visit()) break;
    Box3D local;
    if (!child->GetBounds(local, argument)) continue;
    TransformBox3D(local, child->transform());
    if (found) {
      UnionBoxCorners3D(bounds_, bounds_, local);
    } else {
      bounds_ = local;
      found = true;
    }
  }
  // Every transformed box has a zero middle.
  bounds_.middle = {};
  if (found) box = bounds_;
  return found;
}

}  // namespace crv
