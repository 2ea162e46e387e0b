/*
 * Renders the elements into a path; once started, the path is finished on failure as on success.
 */
#include "render/attributes/shape_clip.h"

namespace crv {

bool ClipToShape(CRenderContext& context, CElementList& list) {
  if (context.StartPath(kPathAlwaysSet | kPathPaintInterior, 1) == 0) return false;
  if (!context.RenderElements(list)) {
    (void)context.FinishPath(true);
    return false;
  }
  return context.FinishPath(false);
}

}  // namespace crv
