// The scene record inside every scene holder: the root of the scene graph, its camera, the
// members of the scene list (the lights), the 2D scale of the projection, the scene flags and
// the face list that keeps the prepared faces between draws.
//
// Points pass through four stages: 0 object (the root's own coordinates), 1 world (after the
// root's transform), 2 camera (after the camera's view transform), 3 projected (x and y in the
// scene object's 2D units, z the camera's depth value).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene3d/graph/camera.h"
#include "scene3d/graph/node3d.h"
#include "scene3d/math/box3d.h"
#include "scene3d/render/face_list.h"

namespace crv {

inline constexpr uint32_t kSceneTypeId = 0x103C;
// The half width and height of a scene whose size was never set.
inline constexpr int32_t kSceneSizeUnset = 0x7FFFFFFF;

enum SceneFlags : uint8_t {
  SCENE_LIST_CHANGED = 0x01,
  SCENE_VIEW_CHANGED = 0x02,  // the root or the camera
  SCENE_COPIED = 0x04,
  SCENE_SPLIT_OVERLAPS = 0x08,
  SCENE_SORT_CONTOURS = 0x10,
  SCENE_DEPTH_SORTED = 0x40,
};
// The flags that the face cache's rebuild clears.
inline constexpr uint8_t kSceneChangeFlags = SCENE_LIST_CHANGED | SCENE_VIEW_CHANGED | SCENE_COPIED;

enum class Stage3D : int16_t { Object = 0, World = 1, Camera = 2, Projected = 3 };

class CScene3D {
 public:
  CScene3D();
  CScene3D(const CScene3D& source);
  CScene3D& operator=(const CScene3D&) = delete;
  ~CScene3D();

  const RefPtr<CNode3D>& GetRoot() const { return root_; }
  const RefPtr<CNode3D>& EditRoot() {
    flags |= SCENE_VIEW_CHANGED;
    return root_;
  }
  CCamera3D& camera() const { return *camera_; }
  CCamera3D& EditCamera() {
    flags |= SCENE_VIEW_CHANGED;
    return *camera_;
  }
  // Null also empties the face cache.
  void SetRoot(RefPtr<CNode3D> root);
  // A null camera is refused: the scene keeps the one it has.
  void SetCamera(RefPtr<CCamera3D> camera);
  // Not added when memory runs out.
  void AddListMember(RefPtr<CObject3D> member);
  void RemoveListMember(const CObject3D& member);
  const std::vector<RefPtr<CObject3D>>& list() const { return list_; }

  // Half width and height from a rectangle, rounded half away from zero; bottom < top makes
  // projected y grow downwards.
  void SetSceneViewSize(int32_t left, int32_t top, int32_t right, int32_t bottom);
  int32_t halfWidth() const { return halfWidth_; }
  int32_t halfHeight() const { return halfHeight_; }

  // Carries `in` from one stage to a later one; false without a root when one is needed.
  [[nodiscard]] bool TransformScenePoint(const Vector3F& in, Vector3F& out, Stage3D from,
                                         Stage3D to);
  // The root's bounds carried to `stage`; false without a root or bounds.
  [[nodiscard]] bool GetSceneBox(Box3D& box, Stage3D stage);
  // The eight corners of the object-stage box, each carried to `stage`.
  [[nodiscard]] bool GetProjectedBoxCorners(std::vector<Vector3F>& corners, Stage3D stage);

  CFaceList3D* faceCache() const { return faceCache_.get(); }

  uint8_t flags = SCENE_DEPTH_SORTED;

 private:
  friend bool ReadScene3D(CObjectStream3D& stream, CScene3D& scene);

  // The last box of GetSceneBox, and a box that nothing reads back.
  Box3D box_;
  Box3D secondBox_;
  int32_t halfWidth_ = kSceneSizeUnset;
  int32_t halfHeight_ = kSceneSizeUnset;
  RefPtr<CNode3D> root_;
  RefPtr<CCamera3D> camera_;
  std::vector<RefPtr<CObject3D>> list_;
  std::unique_ptr<CFaceList3D> faceCache_;
};

// The scene record: a start tag without number or end, a header, the list count, the stream
// flags and the half sizes, then the root, the camera and the list members as typed records.
// Reading stops at the first failure and keeps what it read.
[[nodiscard]] bool ReadScene3D(CObjectStream3D& stream, CScene3D& scene);
[[nodiscard]] bool WriteScene3D(CObjectStream3D& stream, const CScene3D& scene);

}  // namespace crv
