// The engine's twelve default attribute objects, made of the concrete attribute classes, for
// `EngineServices::makeDefaults`.
#pragma once

#include "render/engine/render_engine.h"

namespace crv {

// No line, no line end, no fill, no effect, black and white pens, solid black with each rule,
// and the dark grey, grey, light grey and white solid fills; with the cosmetic pen maker.
OwnedDefaults MakeDefaultAttributeObjects();

}  // namespace crv
