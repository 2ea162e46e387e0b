// The font engine serves the device-context layer inside this library. Its tests call it from
// outside, so what they reach is visible like the entry points, though no header offers it.
#pragma once

#define CRV_FONT_ENGINE __attribute__((visibility("default")))
