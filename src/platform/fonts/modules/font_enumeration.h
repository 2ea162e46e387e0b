// EnumFontFamilies: the families of the system, or the faces of one, as enumeration records.
// It reads Fontconfig's lists and opens no font file.
#pragma once

#include <cstdint>

#include "crvrendr/fonts.h"
#include "platform/fonts/engine_export.h"
#include "platform/fonts/faces/realized_font.h"

namespace crv::platform::fonts {

// The last callback result, or 0 when nothing was reported.
CRV_FONT_ENGINE int EnumerateFamilies(const char* family, FONTENUMPROC callback, intptr_t data,
                                      DeviceResolution resolution);

}  // namespace crv::platform::fonts
