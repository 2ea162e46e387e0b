// KQV streams for tests: records with plain or run-packed bodies, object records by field, and
// the memory block that carries a stream.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crvrendr/types.h"

namespace crv {

class KqvBuilder {
 public:
  // Starts with the version record.
  explicit KqvBuilder(uint8_t version = 2);

  // A record whose body is stored as given (a packed body must be packed already).
  KqvBuilder& Raw(uint8_t opcode, std::span<const uint8_t> stored, uint16_t length);
  // A record whose body is packed as version 2 packs it, unless its opcode is stored plain.
  KqvBuilder& Record(uint8_t opcode, std::span<const uint8_t> body);
  KqvBuilder& Record(uint8_t opcode, std::initializer_list<uint8_t> body) {
    return Record(opcode, std::span<const uint8_t>(body.begin(), body.size()));
  }
  KqvBuilder& Words(uint8_t opcode, std::initializer_list<int16_t> words);
  KqvBuilder& Points(std::initializer_list<std::pair<int16_t, int16_t>> points);
  // A type 25 text block at the origin with one entry for each item run given.
  // `recordFlags` is the record's flag byte.
  KqvBuilder& TextBlock(uint16_t flags, const std::vector<std::vector<uint8_t>>& entries,
                        uint8_t recordFlags = 0);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // The stream in a memory block, behind its 9-byte header; the caller frees it.
  HGLOBAL ToMemoryBlock() const;

 private:
  uint8_t version_;
  std::vector<uint8_t> bytes_;
};

// A text item (type 4) of a text block entry.
std::vector<uint8_t> KqvTextItem(std::string_view text);

// An 83-byte object record body, its fields set by offset.
class ObjectBody {
 public:
  explicit ObjectBody(uint8_t type);
  ObjectBody& Byte(size_t offset, uint8_t value);
  ObjectBody& Word(size_t offset, int16_t value);
  ObjectBody& DWord(size_t offset, uint32_t value);
  ObjectBody& Rect(size_t offset, int16_t left, int16_t top, int16_t right, int16_t bottom);
  ObjectBody& Bounds(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return Rect(6, left, top, right, bottom);
  }
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace crv
