// A rendering context on a GDI device over a canvas of the test's own pixels, the world unit
// being the pixel, with the engine's real default attributes and no line or fill selected: what
// the scene tests draw into and look at.
#pragma once

#include <cstdint>
#include <string>

#include "render/context/render_context.h"
#include "support/platform/canvas.h"
#include "support/render/pixel_device.h"
#include "support/render/text_engine.h"

namespace crv {

class SceneCanvas {
 public:
  SceneCanvas(int width, int height);
  SceneCanvas(const SceneCanvas&) = delete;
  SceneCanvas& operator=(const SceneCanvas&) = delete;

  uint32_t At(int x, int y) const { return canvas.At(x, y); }
  void Save(const std::string& name) const { canvas.Save(name); }

  ScopedTextEngine engine;
  ScopedRealDefaults defaults;
  Canvas canvas;
  CRenderContext context;
};

}  // namespace crv
