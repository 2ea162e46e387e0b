// Reading object records (opcode 7) of a KQV file with their sub-records, children, tiles and
// embedded objects, and bringing older records into the form the converter expects.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "import/kqv/legacy_record.h"

namespace crv {

class CLegacyReader;

constexpr uint8_t kOpcodeObject = 7;
// Objects nest as deep as the drawing model lets them; a deeper one fails.
constexpr size_t kMaxRecordNesting = 64;
// A drawing of more objects fails at once rather than filling memory: an object costs far more
// memory and time than the two bytes that its record may take. The bound is some 22 MB of whole
// 83-byte records.
constexpr size_t kMaxLegacyObjects = size_t{1} << 18;
// The largest bitmap one record may announce.
constexpr size_t kMaxLegacyBitmapBytes = size_t{1} << 28;

// How many objects a text block embeds, from its first entry's data: the first word of a leading
// item of type 13.
size_t EmbeddedObjectCount(std::span<const uint8_t> data);

// The next object with all it holds, or null when there is none or it is damaged.
std::unique_ptr<LegacyRecord> ReadObjectRecord(CLegacyReader& reader, size_t depth = 0);

// Normalises a record read under `mode`; modes 4 and 5 leave it as read.
void NormaliseRecord(LegacyRecord& record, uint16_t mode);
// Version-1 groups: bounds and origin from the children.
void RebuildGroupBounds(LegacyRecord& group);

}  // namespace crv
