// DIBs in the forms that the layer's own calls do not take but metafiles of the time hold: the
// 12-byte core header with 3-byte colours, and rows compressed in runs (BI_RLE8, BI_RLE4). Each
// becomes the plain form, a 40-byte header and uncompressed rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace crv::platform {

// The plain form of an older DIB; nothing when `bytes` is plain already or damaged.
std::optional<std::vector<uint8_t>> PlainDib(std::span<const uint8_t> bytes, int colorUse);

}  // namespace crv::platform
