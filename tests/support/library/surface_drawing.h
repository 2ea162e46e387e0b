// A drawing file as each output of the library draws it: on a white surface through the drawing
// exports, through the metafile that the filter records, and as an EPS file that Ghostscript
// shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/png_file.h"

namespace crv {

// The current sheet drawn by DRAWPAGE over the whole `width` x `height` surface, 0x00RRGGBB from
// the top row; nothing when the drawing does not load or draw.
std::optional<std::vector<uint32_t>> DrawOnSurface(const std::string& path, int width = 800,
                                                   int height = 600);

// The memory metafile that OUTPUTGR records, played over a white surface as a host places it.
std::optional<Picture> DrawThroughMetafile(const std::string& path, int width, int height);

// An EPS file of the page through the PostScript device, `width` x `height` points, as
// Ghostscript shows it at 72 pixels to the inch.
std::optional<Picture> DrawInEps(const std::string& path, int width, int height);

}  // namespace crv
