// The logical fonts behind the six stock fonts of a device context. Their classic raster faces are
// gone; the names stay, and each falls back on an outline face of the same pitch and family.
#pragma once

#include "crvrendr/fonts.h"
#include "platform/fonts/engine_export.h"

namespace crv::platform::fonts {

enum class StockFont { OemFixed, AnsiFixed, AnsiVariable, System, DeviceDefault, SystemFixed };

[[nodiscard]] CRV_FONT_ENGINE LOGFONT StockFontLogical(StockFont font);

}  // namespace crv::platform::fonts
