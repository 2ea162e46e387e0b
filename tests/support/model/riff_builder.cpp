/*
 * Encodes the file format from its smallest pieces up: little-endian numbers, items and tags,
 * coded blocks, then chunks and the RIFF form around them. Each level returns finished bytes that
 * the next one measures and wraps, so lengths are always taken from the real data. Items are cut
 * into blocks without regard to their borders. The two compressors are written for plainness, not
 * speed.
 */
#include "support/model/riff_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace crv {
namespace {

Bytes FourCharacters(std::string_view id) {
  if (id.size() != 4) throw std::invalid_argument("a chunk id has four characters");
  return Bytes(id.begin(), id.end());
}

Bytes Container(std::string_view id, std::string_view type, std::initializer_list<Bytes> chunks) {
  // The type counts as part of the data, so the container's size includes its four bytes.
  Bytes data = FourCharacters(type);
  for (const Bytes& chunk : chunks) data.insert(data.end(), chunk.begin(), chunk.end());
  return Chunk(id, data);
}

// Run-length by its definition: the escape byte always as a triple, other bytes as triples
// from three on.
Bytes RunLength(const Bytes& data) {
  Bytes code;
  for (size_t at = 0; at < data.size();) {
    // The count has to fit one byte: 300 equal bytes become a run of 255 and one of 45.
    size_t run = 1;
    while (run < 255 && at + run < data.size() && data[at + run] == data[at]) ++run;
    // Four bytes 41 become FE 04 41, and a lone FE becomes FE 01 FE, so a plain FE never appears
    // in the code.
    if (data[at] == 0xFE || run >= 3) {
      code.insert(code.end(), {0xFE, static_cast<uint8_t>(run), data[at]});
    } else {
      // A pair is written as single bytes, so the position may move by one only; with the run left
      // at 2 the second byte would be lost.
      run = 1;
      code.push_back(data[at]);
    }
    at += run;
  }
  return code;
}

// LZW with a dictionary of whole strings, codes packed high bit first, ended by the end code
// and a zero code.
Bytes Lzw(const Bytes& data, int width) {
  // The highest code is kept for the end: 4095 at 12 bits, 2047 at 11.
  const int endCode = (1 << width) - 1;
  std::map<std::string, int> dictionary;
  for (int byte = 0; byte < 256; ++byte) dictionary[std::string(1, static_cast<char>(byte))] = byte;
  int next = 256;
  std::vector<int> codes;
  // Needs at least one byte; `at` throws on empty data. Blocks never passes an empty part.
  std::string string(1, static_cast<char>(data.at(0)));
  for (size_t at = 1; at < data.size(); ++at) {
    const std::string longer = string + static_cast<char>(data[at]);
    if (dictionary.contains(longer)) {
      string = longer;
      continue;
    }
    // Once the codes below the end code are used up the dictionary stays as it is. For ABAB, AB
    // becomes 256 and BA 257, and the codes are 65, 66, 256.
    if (next < endCode) dictionary[longer] = next++;
    codes.push_back(dictionary.at(string));
    string = std::string(1, static_cast<char>(data[at]));
  }
  codes.insert(codes.end(), {dictionary.at(string), endCode, 0});
  Bytes code;
  uint64_t bits = 0;
  int count = 0;
  for (const int value : codes) {
    // Old bits stay above the lowest `count` and are cut off by the cast. Up to seven bits left at
    // the end are dropped, which costs nothing as they belong to the zero code: a single 41 at 12
    // bits gives 04 1F FF 00 and loses four zero bits.
    bits = bits << width | static_cast<uint64_t>(value);
    for (count += width; count >= 8; count -= 8)
      code.push_back(static_cast<uint8_t>(bits >> (count - 8)));
  }
  return code;
}

}  // namespace

Bytes Word(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

Bytes Half(uint16_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Chunk(std::string_view id, const Bytes& data) {
  Bytes chunk = Concat({FourCharacters(id), Word(static_cast<uint32_t>(data.size())), data});
  // RIFF chunks start at even offsets. The pad byte is not in this chunk's size but does count in
  // its container's: five bytes of data state 5 and take up 14.
  if (data.size() % 2) chunk.push_back(0);
  return chunk;
}

Bytes List(std::string_view type, std::initializer_list<Bytes> chunks) {
  return Container("LIST", type, chunks);
}

Bytes RiffForm(std::string_view type, std::initializer_list<Bytes> chunks) {
  return Container("RIFF", type, chunks);
}

Bytes Version(uint16_t version) { return Concat({Half(version), Half(0x8000)}); }

Bytes Kq8File(uint16_t version, std::initializer_list<Bytes> chunks) {
  Bytes data = Concat({FourCharacters("CRV "), Chunk("itpd", Version(version))});
  for (const Bytes& chunk : chunks) data.insert(data.end(), chunk.begin(), chunk.end());
  return Chunk("RIFF", data);
}

Bytes Block(uint8_t method, const Bytes& data) {
  Bytes stored;
  switch (method) {
    case 0: stored = Lzw(data, 12); break;
    case 2: stored = RunLength(data); break;
    case 3: stored = Lzw(data, 11); break;
    default: stored = data;
  }
  // The method sits in the top four bits and the size after coding in the other 28: five
  // run-length bytes give 0x20000005. A method without a coder here stores the data raw under its
  // own number.
  return Concat({Word(uint32_t{method} << 28 | static_cast<uint32_t>(stored.size())), stored});
}

Bytes Blocks(uint8_t method, const Bytes& data, size_t size) {
  Bytes blocks;
  // The last block takes the rest: 20000 bytes give 8192, 8192 and 3616. Empty data gives no block
  // at all, and `size` must not be 0 or the loop would not advance.
  for (size_t at = 0; at < data.size(); at += size) {
    const Bytes part(data.begin() + static_cast<ptrdiff_t>(at),
                     data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), at + size)));
    const Bytes block = Block(method, part);
    blocks.insert(blocks.end(), block.begin(), block.end());
  }
  return blocks;
}

Bytes Item(uint32_t tag, const Bytes& data) {
  // Unlike a chunk, an item of odd length gets no pad byte.
  return Concat({Word(tag), Word(static_cast<uint32_t>(data.size())), data});
}

Bytes Tag(uint32_t tag) { return Word(tag); }

}  // namespace crv
