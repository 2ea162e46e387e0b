// The DOS EPS binary header: 30 little-endian bytes before the PostScript of an EPS file that
// carries a TIFF or Windows metafile preview, giving where each section starts and how long it is.
#pragma once

#include <cstdint>
#include <string>

#include "crvrendr/system.h"

namespace crv {

inline constexpr uint32_t kEpsHeaderSize = 30;

struct EpsHeader {
  uint32_t postScriptStart = kEpsHeaderSize;
  uint32_t postScriptLength = 0;
  uint32_t metafileStart = 0;
  uint32_t metafileLength = 0;
  uint32_t tiffStart = 0;
  uint32_t tiffLength = 0;
  uint16_t checksum = 0xFFFF;  // not computed
};

// Appends the preview file at `end` and records its section; a metafile preview loses its
// 22-byte placeable header. The preview file is deleted. True when nothing was attempted (the
// preview does not open) or everything was written; the header keeps no section unless the
// whole preview was copied.
[[nodiscard]] bool AppendEpsPreview(HFILE file, const std::string& previewName, bool metafile,
                                    uint32_t end, EpsHeader& header);
// At offset 0.
[[nodiscard]] bool WriteEpsHeader(HFILE file, const EpsHeader& header);

}  // namespace crv
