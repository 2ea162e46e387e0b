// Scenes turned into ordinary drawing objects: every face that a rendering hands out becomes a
// path shape with a fill and a line style, in drawing order. Also the conversion of every scene
// object in a memory transfer block, behind the library's export.
#pragma once

#include <cstdint>

#include "crvrendr/types.h"
#include "scene3d/render/draw_scene.h"

namespace crv {

class CFill;
class CLineStyle;
class CObjectList;
class CObjectTransform;
struct LongRect;

// What the face callback gives every shape; all of it stays the caller's.
struct EmitSceneData {
  // Receives the shapes; null when they are only measured.
  CObjectList* list = nullptr;
  // Grown by the drawn bounds of every shape, when set.
  LongRect* bounds = nullptr;
  const CLineStyle* lineStyle = nullptr;
  // Null gives each shape a solid fill of its face's colour.
  const CFill* fill = nullptr;
  const CObjectTransform* transform = nullptr;
};

// One face as a path shape: one polygon as a poly primitive, several as a compound of them.
// False, which ends the rendering, when the shape cannot be made.
[[nodiscard]] bool EmitSceneFace(CElementList& polygons, const float* colour, EmitSceneData& data);

// The scene objects of the block converted into path shapes, the other objects as they are, in
// a new block; 0 when the block cannot be read or the result written.
HGLOBAL ReadAndConvert3DScene(HGLOBAL block);

}  // namespace crv
