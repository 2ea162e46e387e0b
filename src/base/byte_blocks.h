// Fills, copies and rearrangements of blocks of bytes, and of the 16-, 24- and 32-bit pixel
// values in pixel rows. Multi-byte values are stored little-endian, whatever the alignment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace crv {

// Copies all of `source` to the start of `destination`, which must be as long. The ranges may
// overlap either way.
void CopyBytes(std::span<const uint8_t> source, std::span<uint8_t> destination);
// The same with the arguments the other way round.
void CopyBytesTo(std::span<uint8_t> destination, std::span<const uint8_t> source);
// What the number formatting and the metafile import call their copies and fills; the same as
// `CopyBytesTo` and `FillBytes`.
void CopyFarMemory(std::span<uint8_t> destination, std::span<const uint8_t> source);
void FillFarMemory(std::span<uint8_t> destination, uint8_t value);

void ZeroBytes(std::span<uint8_t> bytes);
// For blocks beyond 64 KB; the same as `ZeroBytes`.
void ZeroBytesLong(std::span<uint8_t> bytes);
// Every byte becomes the low byte of `value`.
void FillBytes(std::span<uint8_t> bytes, int value);
// Every byte that is not 0 becomes `value`; zeros stay.
void FillNonZeroBytes(std::span<uint8_t> bytes, uint8_t value);
// As many whole 16-bit, 24-bit or 32-bit values as `bytes` holds; a last part-value is left.
void FillWords(std::span<uint8_t> bytes, uint16_t value);
// Each 3-byte entry is `lowWord` followed by the low byte of `highByte`: one 24-bit pixel.
void FillTriples(std::span<uint8_t> bytes, uint16_t lowWord, uint16_t highByte);
void FillDwords(std::span<uint8_t> bytes, uint32_t value);
// Complements every byte.
void InvertBytes(std::span<uint8_t> bytes);

// Reverse the order of the 1-, 3- or 4-byte units in place, mirroring a pixel row; a last
// part-unit stays where it is.
void ReverseBytes(std::span<uint8_t> bytes);
void ReverseTriples(std::span<uint8_t> bytes);
void ReverseQuads(std::span<uint8_t> bytes);

// Adds one to counts[b] for each byte b.
void CountByteValues(std::span<const uint8_t> bytes, std::array<uint32_t, 256>& counts);

void SwapBytes16(uint16_t& value);
void SwapBytes32(uint32_t& value);

// Each source byte b gives two: b & 0xF0, then b << 4 in 8 bits. `destination` must hold twice
// the source.
void ExpandNibbles(std::span<const uint8_t> source, std::span<uint8_t> destination);

}  // namespace crv
