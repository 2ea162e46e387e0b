// The state a render pass keeps while it walks the scene graph: the node being rendered, the
// transform from its coordinates to scene coordinates, and the stacks that save both on the
// way into a group. Also the statistics record of a counting pass.
#pragma once

#include <cstdint>
#include <vector>

#include "scene3d/math/transform3d.h"
#include "scene3d/records/object3d.h"

namespace crv {

class CAppearance3D;
class CNode3D;

// What a counting pass (render mode -2) collects for one node; geometries overwrite it.
struct SizeEstimate3D {
  int32_t bytes = 0;
  int32_t faces = 0;
  int32_t vertices = 0;
  int32_t fourth = 0;
  // Set when a geometry has more points than a face can take.
  int32_t fifth = 0;
  int16_t firstFlag = 0;
  int16_t secondFlag = 0;
  int16_t thirdFlag = 0;
};

struct RenderState3D {
  std::vector<RefPtr<CNode3D>> nodeStack;
  std::vector<Transform3D> transformStack;
  RefPtr<CNode3D> currentNode;
  // Node to scene coordinates.
  Transform3D currentTransform;
};

// Starts at `root` with the root's own transform; the stacks are empty.
void InitRenderState(CNode3D& root, RenderState3D& state);
void PushRenderState(RenderState3D& state);
// Takes back the node and transform of the matching push; nothing to pop does nothing.
void PopRenderState(RenderState3D& state);
// Makes `node` current: its transform followed by the current one.
void EnterNode(CNode3D& node, RenderState3D& state);
// The current transform becomes `transform` followed by it.
void ApplyTransform(const Transform3D& transform, RenderState3D& state);
void FreeRenderState(RenderState3D& state);
const Transform3D& CurrentTransform(const RenderState3D& state);
// The appearance (3D line style) of the current node, else of the nearest saved node that has
// one, else null.
CAppearance3D* CurrentAppearance(const RenderState3D& state);
CObject3D* CurrentExtra(const RenderState3D& state);

}  // namespace crv
