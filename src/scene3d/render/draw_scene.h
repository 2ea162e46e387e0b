// The two ways a scene is rendered: drawn into a rendering context by render type, or handed
// face by face to a caller's callback as element lists with their colours.
#pragma once

#include <cstdint>

#include "base/function_ref.h"

namespace crv {

struct CElementList;
class CRenderContext;
class CScene3D;

// Render types: -2 counts sizes, -1 serves a renderer hook, 0 and 1 draw lines at once, 2 and 3
// draw depth-sorted faces, 4 and 5 a shaded image. The render mode of the pass is the type.
enum RenderType : int16_t {
  kRenderTypeEstimate = -2,
  kRenderTypeHook = -1,
  kRenderTypeBoxes = 0,
  kRenderTypeLines = 1,
  kRenderTypeWireFaces = 2,
  kRenderTypeFaces = 3,
  kRenderTypeImage = 4,
  kRenderTypeSmoothImage = 5,
};

enum SceneDrawOptions : uint16_t {
  kSceneOrderMask = 0x0F,  // 1 draws the faces from last to first
  kSceneNoSplit = 0x10,    // the depth sort does not split faces
};

// (the polygons of one face, its red, green and blue from 0.0 to 1.0) -> false stops the walk.
using SceneFaceCallback = FunctionRef<bool(CElementList& polygons, const float* colour)>;

[[nodiscard]] bool DrawScene3D(CRenderContext& context, uint16_t options, int16_t renderType,
                               CScene3D& scene);
// `quality` 1 to 3 is the render mode of the faces; others are clamped.
[[nodiscard]] bool RenderScene3D(CRenderContext* context, uint16_t options, int16_t quality,
                                 SceneFaceCallback callback, CScene3D& scene);

}  // namespace crv
