// The engine as text output needs it in tests: the screen's font list, the screen-compatible
// memory context and GDI devices for contexts made on device contexts.
#pragma once

#include <optional>
#include "device/dc_state.h"
#include "device/font_list.h"
#include "device/gdi_device.h"
#include "render/context/render_context.h"

#include "render/engine/default_objects.h"
#include "render/engine/render_engine.h"

namespace crv {

class ScopedTextEngine {
 public:
  // With `defaults` the engine makes its default attribute objects too (pens, fills, the
  // inverting fill of highlights).
  explicit ScopedTextEngine(bool defaults = false) {
    SetEngineServices({.makeDefaults = defaults ? &MakeDefaultAttributeObjects : nullptr,
                       .freeScreenFonts = &FreeScreenFonts,
                       .initMemoryDcState = &InitMemoryDcState,
                       .freeMemoryDcState = &FreeMemoryDcState});
    SetDeviceMakers({.gdi = &MakeGdiDevice});
    engine_.emplace();
  }
  ~ScopedTextEngine() {
    engine_.reset();
    SetDeviceMakers({});
    SetEngineServices({});
  }
  ScopedTextEngine(const ScopedTextEngine&) = delete;
  ScopedTextEngine& operator=(const ScopedTextEngine&) = delete;

 private:
  std::optional<RenderEngine> engine_;
};

}  // namespace crv
