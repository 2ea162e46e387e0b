// The clip that fills which paint more than the shape (tiles, hatch lines) set to the shape.
#pragma once

#include "geometry/elements/element_list.h"
#include "render/context/render_context.h"

namespace crv {

// Clips the context to the interior of `list`. False when the clip cannot be set: the fill then
// paints nothing and must not reset a clip it does not own.
[[nodiscard]] bool ClipToShape(CRenderContext& context, CElementList& list);

}  // namespace crv
