/*
 * Reads, writes, renders and measures a list of child nodes by recursion, since a child may itself
 * be a group. Read, Render and GetBounds first open a GroupLevel, which counts the nesting in one
 * static GroupWalk that the groups share; Render and GetBounds also count there the children they
 * visit. Children are read, written and rendered in the order of the list.
 */
#include "scene3d/graph/group3d.h"

#include <new>

#include "scene3d/records/class_registry.h"
#include "scene3d/records/typed_record.h"
#include "scene3d/render/render_pass.h"
#include "scene3d/render/render_state.h"

namespace crv {

namespace {

constexpr uint32_t kGroupFieldBytes = 2;

// The nesting of the group operations under way, and the children the outermost has visited.
struct GroupWalk {
  int depth = 0;
  int64_t visits = 0;
};
GroupWalk& Walk() {
  static GroupWalk walk;
  return walk;
}

// Enters one level of nesting for its life; `allowed` is false past the limits.
class GroupLevel {
 public:
  GroupLevel() : walk_(Walk()) {
    // Only the outermost level clears the count, so nested groups draw on one budget: a group of
    // 1,000 groups with 1,000 children each would need 1,001,000 visits and is cut short.
    if (walk_.depth == 0) walk_.visits = 0;
    ++walk_.depth;
  }
  // A copy would lower the depth a second time when it is destroyed.
  GroupLevel(const GroupLevel&) = delete;
  GroupLevel& operator=(const GroupLevel&) = delete;
  ~GroupLevel() { --walk_.depth; }
  bool allowed() const { return walk_.depth <= kMaxGroupDepth; }
  // Counts a child; false once the walk has visited too many.
  bool Visit() { return ++walk_.visits <= kMaxGroupVisits; }

 private:
  GroupWalk& walk_;
};

}  // namespace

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
  const GroupLevel level;
  if (!level.allowed() || !CNode3D::Read(stream)) return false;
  int16_t count = 0;
  uint32_t type = 0;
  if (!stream.SkipHeader() || !stream.stream().ReadFields(count) || !stream.EndRead(type))
    return false;
  for (int16_t k = 0; k < count; ++k) {
    RefPtr<CNode3D> child;
    if (!ReadObjectAs3D(stream, child, Class3DGroup::Node)) return false;
    // A null child is refused and reading goes on, so the group may end with fewer children than
    // the count says.
    static_cast<void>(AddChild(std::move(child)));
  }
  return true;
}

bool CGroup3D::Write(CObjectStream3D& stream) const {
  if (!CNode3D::Write(stream) || !stream.BeginWrite(kGroup3DTypeId, kGroupFieldBytes) ||
      !stream.stream().WriteFields(static_cast<int16_t>(children_.size())) ||
      !stream.EndWrite(kGroup3DTypeId))
    return false;
  for (const RefPtr<CNode3D>& child : children_) {
    int32_t number = 0;
    if (!WriteObject3D(*child, number, stream)) return false;
  }
  return true;
}

bool CGroup3D::Render(RenderPass3D& pass) {
  GroupLevel level;
  if (!level.allowed()) return false;
  bool result = true;
  for (const RefPtr<CNode3D>& child : children_) {
    // Checked before the state is pushed, so this early return leaves nothing to pop.
    if (!level.Visit()) return false;
    // In hook mode the child is rendered without a state of its own: nothing is pushed and
    // EnterNode is not called.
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
  GroupLevel level;
  if (!level.allowed()) return false;
  bool any = false;
  Box3D bounds;
  for (const RefPtr<CNode3D>& child : children_) {
    if (!level.Visit()) return false;
    Box3D local;
    if (!child->GetBounds(local, argument)) continue;
    TransformBox3D(local, child->transform());
    // The first box is copied, because a union with the default one would take in its corners as
    // well. Boxes from 5 to 6 and from 8 to 9 give 5 to 9.
    if (any)
      UnionBoxCorners3D(bounds, bounds, local);
    else
      bounds = local;
    any = true;
  }
  // Every transformed box has a zero middle.
  bounds.middle = {};
  bounds_ = bounds;
  box = bounds_;
  return any;
}

}  // namespace crv
