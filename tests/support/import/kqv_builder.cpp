/*
 * Builds a KQV stream record by record in `bytes_`, so records stand in the order of the calls.
 * The calls for words, points and text lay out a body in little-endian words and hand it to
 * Record, which packs it where the version and opcode ask for that. Raw then adds the length and
 * opcode in front. ObjectBody lays out one object record by byte offset, and ToMemoryBlock copies
 * the finished stream behind a header.
 */
#include "support/import/kqv_builder.h"

#include <algorithm>
#include <cstring>

#include "crvrendr/system.h"

namespace crv {
namespace {

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// Runs of three or more, and every 0xFF, become runs.
std::vector<uint8_t> Pack(std::span<const uint8_t> body) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < body.size();) {
    // A run stops at 255 because its length takes one byte: 256 bytes of 9 become FF FF 09 and
    // then a plain 09. The bytes 5 5 5 FF become FF 03 05 FF 01 FF; a lone FF needs its run, since
    // a plain one would read as the start of a run.
    size_t run = 1;
    while (i + run < body.size() && body[i + run] == body[i] && run < 255) ++run;
    if (run >= 3 || body[i] == 0xFF) {
      out.insert(out.end(), {0xFF, uint8_t(run), body[i]});
      i += run;
    } else {
      out.push_back(body[i++]);
    }
  }
  return out;
}

}  // namespace

KqvBuilder::KqvBuilder(uint8_t version) : version_(version) { bytes_ = {1, 0xFF, version}; }

KqvBuilder& KqvBuilder::Raw(uint8_t opcode, std::span<const uint8_t> stored, uint16_t length) {
  // `length` counts the unpacked body, not `stored`. Below 255 it takes one byte; 300 is written
  // as 255, 0x2C, 0x01, and version 1 follows with a zero high word.
  if (length < 255) {
    bytes_.push_back(uint8_t(length));
  } else {
    bytes_.push_back(255);
    PutWord(bytes_, length);
    if (version_ == 1) PutWord(bytes_, 0);
  }
  bytes_.push_back(opcode);
  bytes_.insert(bytes_.end(), stored.begin(), stored.end());
  return *this;
}

KqvBuilder& KqvBuilder::Record(uint8_t opcode, std::span<const uint8_t> body) {
  // Opcodes 0x60 to 0xA0, both ends included, stay plain.
  const bool packed = version_ == 2 && (opcode < 0x60 || opcode > 0xA0);
  const std::vector<uint8_t> stored = packed ? Pack(body) : std::vector(body.begin(), body.end());
  return Raw(opcode, stored, uint16_t(body.size()));
}

KqvBuilder& KqvBuilder::Words(uint8_t opcode, std::initializer_list<int16_t> words) {
  std::vector<uint8_t> body;
  for (int16_t word : words) PutWord(body, uint16_t(word));
  return Record(opcode, body);
}

KqvBuilder& KqvBuilder::Points(std::initializer_list<std::pair<int16_t, int16_t>> points) {
  std::vector<uint8_t> body;
  for (const auto& [x, y] : points) {
    PutWord(body, uint16_t(x));
    PutWord(body, uint16_t(y));
  }
  return Record(6, body);
}

KqvBuilder& KqvBuilder::TextBlock(uint16_t flags, const std::vector<std::vector<uint8_t>>& entries,
                                  uint8_t recordFlags) {
  std::vector<uint8_t> block(14 + 31 * entries.size(), 0);
  block[12] = uint8_t(entries.size());
  block[13] = uint8_t(entries.size() >> 8);
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* entry = block.data() + 14 + 31 * i;
    entry[19] = 400 & 0xFF;  // the box's right
    entry[20] = 400 >> 8;
    entry[21] = uint8_t(20 * (i + 1));  // the box's bottom
    entry[25] = uint8_t(entries[i].size());
    entry[26] = uint8_t(entries[i].size() >> 8);
  }
  // The ObjectBody is a temporary; its span stays valid until Record, which copies the bytes, has
  // returned.
  Record(
      7,
      ObjectBody(25).Byte(1, recordFlags).Bounds(0, 0, 500, 100).Word(42, int16_t(flags)).bytes());
  Record(31, block);
  for (const auto& items : entries) Record(34, items);
  return *this;
}

std::vector<uint8_t> KqvTextItem(std::string_view text) {
  // The size counts the 12 zero bytes, the 2-byte text length and the text: "abc" gives 17.
  std::vector<uint8_t> item = {4, uint8_t(14 + text.size()), uint8_t((14 + text.size()) >> 8)};
  item.resize(3 + 12, 0);
  item.push_back(uint8_t(text.size()));
  item.push_back(uint8_t(text.size() >> 8));
  item.insert(item.end(), text.begin(), text.end());
  return item;
}

HGLOBAL KqvBuilder::ToMemoryBlock() const {
  HGLOBAL block = GlobalAlloc(9 + bytes_.size());
  auto* out = static_cast<uint8_t*>(GlobalLock(block));
  const auto size = uint32_t(bytes_.size());
  out[0] = 0;
  // Copied bytewise because out + 1 is not aligned for a uint32_t.
  std::memcpy(out + 1, &size, 4);
  std::memset(out + 5, 0, 4);
  std::copy(bytes_.begin(), bytes_.end(), out + 9);
  GlobalUnlock(block);
  return block;
}

ObjectBody::ObjectBody(uint8_t type) : bytes_(83, 0) { bytes_[0] = type; }

ObjectBody& ObjectBody::Byte(size_t offset, uint8_t value) {
  bytes_[offset] = value;
  return *this;
}

ObjectBody& ObjectBody::Word(size_t offset, int16_t value) {
  bytes_[offset] = uint8_t(value);
  bytes_[offset + 1] = uint8_t(uint16_t(value) >> 8);
  return *this;
}

ObjectBody& ObjectBody::DWord(size_t offset, uint32_t value) {
  Word(offset, int16_t(value & 0xFFFF));
  return Word(offset + 2, int16_t(value >> 16));
}

ObjectBody& ObjectBody::Rect(size_t offset, int16_t left, int16_t top, int16_t right,
                             int16_t bottom) {
  Word(offset, left).Word(offset + 2, top).Word(offset + 4, right);
  return Word(offset + 6, bottom);
}

}  // namespace crv
