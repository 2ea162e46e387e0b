// A drawing file as the drawing exports draw it on a white surface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crv {

// The current sheet drawn by DRAWPAGE over the whole `width` x `height` surface, 0x00RRGGBB from
// the top row; nothing when the drawing does not load or draw.
std::optional<std::vector<uint32_t>> DrawOnSurface(const std::string& path, int width = 800,
                                                   int height = 600);

}  // namespace crv
