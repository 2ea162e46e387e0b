// The record that travels through one rendering of a scene: the walk's state, the face list
// that collects the faces, the context and camera they are drawn for, and the render mode that
// decides what the nodes hand in.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/point_rect.h"
#include "scene3d/render/render_state.h"

namespace crv {

class CCamera3D;
class CFaceList3D;
class CRenderContext;

// Render modes: -2 counts sizes, -1 serves a renderer hook, 0 bounding-box edges, 1 and 2
// wireframes, 3 to 5 shaded faces; 6 accepts nothing.
enum : int16_t {
  kRenderModeEstimate = -2,
  kRenderModeHook = -1,
};

struct RenderPass3D {
  RenderState3D state;
  // One for every polygon taken in.
  int32_t counter = 0;
  CFaceList3D* faceList = nullptr;
  LongRect deviceClip = kEmptyLongRect;
  int16_t objectId = 0;
  CRenderContext* context = nullptr;
  CCamera3D* camera = nullptr;
  const std::vector<RefPtr<CObject3D>>* lights = nullptr;
  int16_t renderMode = 0;
  // Half width and half height of the scene, for projecting.
  int32_t sx = 0;
  int32_t sy = 0;
  // Where a counting pass collects; set by RenderNode3D.
  SizeEstimate3D* statistics = nullptr;
};

}  // namespace crv
