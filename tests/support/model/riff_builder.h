// KQ8 bytes made by hand, without the library's writer: chunks, blocks in each of the four
// methods, and items. RiffForm({Chunk("itpd", Version(0x0100)), List("dids", {...})}).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "support/test_files.h"

namespace crv {

// Little-endian.
Bytes Word(uint32_t value);
Bytes Half(uint16_t value);
Bytes Concat(std::initializer_list<Bytes> parts);

Bytes Chunk(std::string_view id, const Bytes& data);
Bytes List(std::string_view type, std::initializer_list<Bytes> chunks);
Bytes RiffForm(std::string_view type, std::initializer_list<Bytes> chunks);
// "RIFF" form "CRV " with "itpd" of `version` first.
Bytes Kq8File(uint16_t version, std::initializer_list<Bytes> chunks);
Bytes Version(uint16_t version);

// One block of `data`: stored raw (1), run-length coded (2) or LZW coded with 12-bit (0) or
// 11-bit (3) codes, the codes written by a dictionary of strings.
Bytes Block(uint8_t method, const Bytes& data);
// The data cut into blocks of `size`, each in `method`.
Bytes Blocks(uint8_t method, const Bytes& data, size_t size = 8192);

// Items: a plain item is its tag, length and data; groups are just tags.
Bytes Item(uint32_t tag, const Bytes& data);
Bytes Tag(uint32_t tag);

}  // namespace crv
