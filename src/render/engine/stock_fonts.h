// The engine's font record of a stock font's logical font, as GetObject hands it over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "device/font_record.h"

namespace crv {

// The bytes of a LOGFONT.
extern const size_t kLogFontSize;

// Size, weight, escapement, character set, the style bits and the face name, which keeps its
// terminator; kind 0.
FontRecord FontRecordOfLogFont(std::span<const uint8_t> logFont);

}  // namespace crv
