// Items kept as the bytes they were stored as: what no class here can read is carried through a
// load and a save unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/function_ref.h"
#include "model/riff/item_tags.h"

namespace crv {

class CRiffStream;

// The next tag, a continuation followed into the chunk where the record goes on.
[[nodiscard]] std::optional<ItemTag> ReadTagAcrossChunks(CRiffStream& stream);
// Appends what begins with `tag` (already read) to `bytes`, tag included: a plain item whole, a
// group with everything nested in it up to its closing tag. False when the stream ends first.
[[nodiscard]] bool CaptureItem(CRiffStream& stream, ItemTag tag, std::vector<uint8_t>& bytes);
// Appends every item up to `closing`, which is read but not kept.
[[nodiscard]] bool CaptureItemsUntil(CRiffStream& stream, ItemTag closing,
                                     std::vector<uint8_t>& bytes);
// Lets `read` read captured items again, from a stream of their own whose only chunk holds them.
// Back-references in them find only the objects they begin themselves. Answers what `read`
// answers, false when the stream cannot be made.
[[nodiscard]] bool ReadCapturedItems(std::span<const uint8_t> bytes,
                                     FunctionRef<bool(CRiffStream&)> read);

}  // namespace crv
