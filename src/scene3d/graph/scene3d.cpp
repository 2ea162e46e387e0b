/*
 * Carries points and boxes through the stages and moves a scene to and from its stored record. The
 * setters raise bits in `flags`, and the only work done on the faces is emptying the cache when
 * the root becomes null. GetProjectedBoxCorners builds on the other two stage functions: it takes
 * the object-stage box from GetSceneBox and moves the corners with TransformScenePoint. Projection
 * uses the half sizes, so these must be set before projected results fit a view. ReadScene3D and
 * WriteScene3D must keep the same order: fields, root, camera, list.
 */
#include "scene3d/graph/scene3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "base/arithmetic.h"
#include "scene3d/records/grow_array.h"
#include "scene3d/records/typed_record.h"
#include "scene3d/render/depth_sort.h"
#include "scene3d/render/render_state.h"

namespace crv {

namespace {

// The sum of the fields that WriteScene3D puts after the header: 2 bytes of count, 4 of stream
// flags and 4 for each half size. A change to those fields must change this too.
constexpr uint32_t kSceneFieldsBytes = 14;
// The copy keeps these flags of its source.
constexpr uint8_t kSceneCopiedFlags =
    SCENE_SPLIT_OVERLAPS | SCENE_SORT_CONTOURS | 0x20 | SCENE_DEPTH_SORTED;

enum SceneStreamFlags : uint32_t {
  kStreamDepthSorted = 0x1,
  kStreamSplitOverlaps = 0x2,
  kStreamSortContours = 0x4,
};

// Stands for a missing root: a reference to a number that no stream hands out.
constexpr int32_t kNoRootNumber = -std::numeric_limits<int32_t>::max();

// The stored bits differ from the ones in memory: scene flags 0x48 (depth sorted, split overlaps)
// become stream flags 0x3. Change bits are not stored.
uint32_t StreamFlags(uint8_t flags) {
  return (flags & SCENE_DEPTH_SORTED ? kStreamDepthSorted : 0u) |
         (flags & SCENE_SPLIT_OVERLAPS ? kStreamSplitOverlaps : 0u) |
         (flags & SCENE_SORT_CONTOURS ? kStreamSortContours : 0u);
}

// A bit missing from the stream clears its scene flag, so the default depth sorting can be
// switched off by a record. Other scene flags keep their value.
void ApplyStreamFlags(uint32_t stream, uint8_t& flags) {
  const auto set = [&flags](bool on, uint8_t bit) {
    flags = static_cast<uint8_t>(on ? flags | bit : flags & ~bit);
  };
  set(stream & kStreamDepthSorted, SCENE_DEPTH_SORTED);
  set(stream & kStreamSplitOverlaps, SCENE_SPLIT_OVERLAPS);
  set(stream & kStreamSortContours, SCENE_SORT_CONTOURS);
}

}  // namespace

CScene3D::CScene3D() : faceCache_(std::make_unique<CDepthSortList3D>()) {
  SetCamera(MakeRef<CCamera3D>());
}

// The root and the camera are cloned, while the list members are shared with the source. The face
// cache starts out new, since faces are not copied.
CScene3D::CScene3D(const CScene3D& source)
    : halfWidth_(source.halfWidth_),
      halfHeight_(source.halfHeight_),
      faceCache_(std::make_unique<CDepthSortList3D>()) {
  flags = source.flags & kSceneCopiedFlags;
  camera_ = CloneAs(*source.camera_);
  if (source.root_) root_ = CloneAs(*source.root_);
  for (const auto& member : source.list_) AddListMember(member);
  // Raises the whole set of change bits, because AddListMember raises just the list bit, and not
  // even that for an empty list.
  flags |= kSceneChangeFlags;
}

CScene3D::~CScene3D() = default;

void CScene3D::SetRoot(RefPtr<CNode3D> root) {
  // Tested before the move, which leaves `root` null in every case.
  const bool none = !root;
  root_ = std::move(root);
  flags |= SCENE_VIEW_CHANGED;
  if (none && faceCache_) faceCache_->FreeFaces();
}

void CScene3D::SetCamera(RefPtr<CCamera3D> camera) {
  if (!camera) return;
  camera_ = std::move(camera);
  flags |= SCENE_VIEW_CHANGED;
}

void CScene3D::AddListMember(RefPtr<CObject3D> member) {
  // Raised before the null test and the insertion, so it is set even when the list stays as it
  // was.
  flags |= SCENE_LIST_CHANGED;
  if (!member) return;
  try {
    list_.push_back(std::move(member));
  } catch (const std::bad_alloc&) {
  }
}

void CScene3D::RemoveListMember(const CObject3D& member) {
  std::erase_if(list_, [&member](const auto& entry) { return entry.get() == &member; });
  flags |= SCENE_LIST_CHANGED;
}

void CScene3D::SetSceneViewSize(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The subtraction runs in double, as the distance between two int32_t edges can exceed int32_t.
  // A top of 100 and a bottom of 0 give a half height of -50.
  halfWidth_ = SaturateRound<int32_t>((static_cast<double>(right) - left) * 0.5);
  halfHeight_ = SaturateRound<int32_t>((static_cast<double>(bottom) - top) * 0.5);
}

// Each step moves `at` on by one stage, so one call can run through several of them. If `to` is
// not later than `from`, the point is copied unchanged. `in` and `out` may be the same object.
bool CScene3D::TransformScenePoint(const Vector3F& in, Vector3F& out, Stage3D from, Stage3D to) {
  out = in;
  Stage3D at = from;
  if (at == Stage3D::Object && to > Stage3D::Object) {
    if (!root_) return false;
    TransformPointInPlace3D(out, root_->transform());
    at = Stage3D::World;
  }
  if (at == Stage3D::World && to > Stage3D::World) {
    RefreshCamera(*camera_);
    TransformPointInPlace3D(out, camera_->viewTransform);
    at = Stage3D::Camera;
  }
  if (at == Stage3D::Camera && to == Stage3D::Projected)
    camera_->ProjectPoints({&out, 1}, halfWidth_, halfHeight_);
  return true;
}

bool CScene3D::GetSceneBox(Box3D& box, Stage3D stage) {
  if (!root_) return false;
  RenderState3D state;
  InitRenderState(*root_, state);
  Box3D bounds;
  const bool bounded = root_->GetBounds(bounds, 0);
  // Released before the result is tested, so that the failing path frees the state too.
  FreeRenderState(state);
  if (!bounded) return false;
  if (stage >= Stage3D::World) TransformBox3D(bounds, root_->transform());
  if (stage >= Stage3D::Camera) {
    RefreshCamera(*camera_);
    TransformBox3D(bounds, camera_->viewTransform);
  }
  if (stage == Stage3D::Projected) {
    // The projection is not a Transform3D, so TransformBox3D can't carry the box through it. The
    // eight corners are projected instead and a new box is put around them.
    BoxCorners corners;
    BoxCorners3D(bounds, corners);
    camera_->ProjectPoints(corners, halfWidth_, halfHeight_);
    PointsBox3D(corners, bounds);
  }
  // Reached only on success: a failed call leaves both `box_` and the caller's box untouched.
  box_ = bounds;
  box = bounds;
  return true;
}

bool CScene3D::GetProjectedBoxCorners(std::vector<Vector3F>& corners, Stage3D stage) {
  Box3D box;
  if (!GetSceneBox(box, Stage3D::Object)) return false;
  try {
    BoxCornersArray(corners, box);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Vector3F& corner : corners) {
    if (!TransformScenePoint(corner, corner, Stage3D::Object, stage)) return false;
  }
  return true;
}

bool ReadScene3D(CObjectStream3D& stream, CScene3D& scene) {
  if (!ExpectStartTag3D(stream, kSceneTypeId) || !stream.SkipHeader()) return false;
  int16_t count = 0;
  uint32_t streamFlags = 0;
  int32_t halfWidth = 0;
  int32_t halfHeight = 0;
  const bool fields = stream.stream().ReadFields(count, streamFlags, halfWidth, halfHeight);
  ApplyStreamFlags(streamFlags, scene.flags);
  if (!fields || count < 0) return false;
  scene.halfWidth_ = halfWidth;
  scene.halfHeight_ = halfHeight;
  uint32_t type = 0;
  if (!stream.EndRead(type)) return false;

  RefPtr<CNode3D> root;
  if (!ReadObjectAs3D(stream, root, Class3DGroup::Node)) return false;
  scene.SetRoot(std::move(root));
  // A camera that does not resolve leaves the default one in place.
  RefPtr<CCamera3D> camera;
  if (!ReadObjectAs3D(stream, camera, Class3DGroup::Camera)) return false;
  scene.SetCamera(std::move(camera));
  // The list grows with the members really read; one that does not resolve is skipped.
  for (int16_t i = 0; i < count; ++i) {
    // A failed read ends the loop, with the members added so far kept in the scene.
    RefPtr<CObject3D> member;
    if (!ReadObject3D(stream, member, Class3DGroup::Light)) return false;
    if (member) scene.AddListMember(std::move(member));
  }
  return true;
}

bool WriteScene3D(CObjectStream3D& stream, const CScene3D& scene) {
  // Tested before the count is narrowed to int16_t; the reader refuses a negative count.
  if (scene.list().size() > kMaxStoredCount3D) return false;
  const auto count = static_cast<int16_t>(scene.list().size());
  if (!stream.stream().WriteFields(kStartTagBits | kSceneTypeId) ||
      !stream.BeginWrite(kSceneTypeId, kSceneFieldsBytes) ||
      !stream.stream().WriteFields(count, StreamFlags(scene.flags), scene.halfWidth(),
                                   scene.halfHeight()) ||
      !stream.EndWrite(kSceneTypeId))
    return false;
  int32_t number = 0;
  // Without a root, an empty shape reference takes its place, so that the camera is still the
  // second object in the stream.
  if (const auto& root = scene.GetRoot()) {
    if (!WriteObject3D(*root, number, stream)) return false;
  } else if (!stream.stream().WriteFields(kStartTagBits | kShape3DTypeId, kNoRootNumber,
                                          kEndTagBits | kShape3DTypeId)) {
    return false;
  }
  if (!WriteObject3D(scene.camera(), number, stream)) return false;
  for (const auto& member : scene.list()) {
    if (!WriteObject3D(*member, number, stream)) return false;
  }
  return true;
}

}  // namespace crv
