/*
 * Makes world units equal pixels with two identity matrices and clips to the whole canvas, whose
 * right and bottom edges are inclusive.
 */
#include "support/scene3d/scene_canvas.h"

namespace crv {

SceneCanvas::SceneCanvas(int width, int height) : canvas(width, height), context(canvas.dc()) {
  context.SetDeviceMatrix(kIdentityMatrix);
  context.SetViewMatrix(kIdentityMatrix);
  context.SetDeviceClipRect({0, 0, width - 1, height - 1});
  (void)context.SetLineStyle(false, Defaults().noLine);
  (void)context.SetFill(false, Defaults().noFill);
}

}  // namespace crv
