// A drawing file's current sheet as the callers of each output see it, on an 800 x 600 page: the
// surface that DRAWPAGE paints, the metafile that OUTPUTGR records played over a surface as a host
// places it, and an EPS file through the PostScript device as Ghostscript shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/png_file.h"

namespace crv {

constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;

std::optional<Picture> OnSurface(const std::string& path);
// Placed on `paper` as the surface places the page's content; the paper around the content is the
// page's own and not in the metafile.
std::optional<Picture> ThroughMetafile(const std::string& path, uint32_t paper = 0x00FFFFFF);
// CMYK goes to RGB by the plain formulas, as the engine turns it, not through a colour profile.
std::optional<Picture> InEps(const std::string& path);

}  // namespace crv
