// Plain items of fixed fields: a newer writer may have added bytes, which are passed over; an
// item too short for the fields leaves them as they were.
#pragma once

#include <cstdint>

#include "base/byte_order.h"
#include "model/riff/riff_stream.h"

namespace crv {

// Called after the item's code was read; `filled` tells whether the item held the fields.
template <Scalar... T>
[[nodiscard]] bool ReadItemFieldsReporting(CRiffStream& stream, bool& filled, T&... fields) {
  constexpr uint32_t size = (sizeof(T) + ...);
  // The length and the fields at once, where the block buffer holds both.
  if (const uint8_t* ahead = stream.Buffered(4 + size)) {
    const uint32_t stored = LoadLittle<uint32_t>(ahead);
    if (stored >= size) {
      stream.TakeBuffered(4 + size);
      const uint8_t* next = ahead + 4;
      ((fields = LoadLittle<T>(next), next += sizeof(T)), ...);
      filled = true;
      return stored == size || stream.SkipBytes(stored - size);
    }
  }
  const auto length = stream.ReadUInt32();
  if (!length) return false;
  // Passing over nothing is no skip to warn of.
  const auto skip = [&](uint32_t count) { return count == 0 || stream.SkipBytes(count); };
  filled = *length >= size;
  if (!filled) return skip(*length);
  return stream.ReadFields(fields...) && skip(*length - size);
}

template <Scalar... T>
[[nodiscard]] bool ReadItemFields(CRiffStream& stream, T&... fields) {
  bool filled = false;
  return ReadItemFieldsReporting(stream, filled, fields...);
}

// The code, the length and the fields.
template <Scalar... T>
[[nodiscard]] bool WriteItemFields(CRiffStream& stream, uint32_t code, T... fields) {
  constexpr uint32_t size = (sizeof(T) + ...);
  return stream.WriteFields(code, size, fields...);
}

}  // namespace crv
