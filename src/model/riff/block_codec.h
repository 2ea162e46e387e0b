// The three codes in which the blocks of a chunk's data are stored: run-length with the escape
// byte 0xFE, and LZW with 12-bit or 11-bit codes. Every decoder is bounded by its destination and
// refuses what this format's writer never produces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace crv {

// Bits 28-31 of a block header.
enum class BlockMethod : uint8_t { Lzw12 = 0, Raw = 1, RunLength = 2, Lzw11 = 3 };

// The header of a block: method in bits 28-31, stored size in bits 0-27.
constexpr uint32_t kBlockMethodShift = 28;
constexpr uint32_t kBlockSizeMask = 0x0FFFFFFF;
constexpr uint32_t MethodValue(BlockMethod method) {
  return uint32_t{static_cast<uint8_t>(method)} << kBlockMethodShift;
}
// The writer encodes at most this much at a time; a decoded block of this writer is no longer.
constexpr size_t kWriteBlockSize = 0x2000;
// The stream's stored and decoded buffers: one stored block, or up to two decoded ones.
constexpr size_t kBlockBufferSize = 0x4000;

// Appends the code of `input` to `output`: at most twice as long, and never replaced by raw bytes.
void RunLengthEncode(std::span<const uint8_t> input, std::vector<uint8_t>& output);
// The decoded length, or nothing when a run is cut or the data does not fit `destination`.
[[nodiscard]] std::optional<size_t> RunLengthDecode(std::span<const uint8_t> stored,
                                                    std::span<uint8_t> destination);

// Classic table-driven LZW with an open-addressing hash. The tables are made once and serve every
// block of a stream; a block sets the code width that its method names.
class LzwCodec {
 public:
  LzwCodec();

  // `methodValue` is a method shifted into bits 28-31: Lzw12 gives 12-bit codes, Lzw11 11-bit
  // ones, and anything else keeps the width. A new codec has 11-bit codes.
  void SetCompression(uint32_t methodValue);
  int width() const { return width_; }

  // Replaces `output` with the code of `input`, which is not empty and at most
  // kWriteBlockSize long.
  void LzwEncode(std::span<const uint8_t> input, std::vector<uint8_t>& output);
  // The decoded length, or nothing for a code above the next one, a string longer than the decode
  // stack, a code stream without its end code, or data that does not fit `destination` or
  // kBlockBufferSize.
  [[nodiscard]] std::optional<size_t> LzwDecode(std::span<const uint8_t> stored,
                                                std::span<uint8_t> destination);

 private:
  static constexpr size_t kHashSize = 5021;  // a prime
  static constexpr int kHashShift = 4;
  static constexpr uint16_t kFirstCode = 256;
  // The longest string that a decoder unwinds: enough for the strings of 8192 bytes.
  static constexpr size_t kDecodeStackSize = 128;
  static constexpr int16_t kFree = -1;

  // The slot of (prefix, suffix): its entry when the string is known, else a free one.
  size_t Probe(uint16_t prefix, uint8_t suffix) const;
  template <int kWidth>
  std::optional<size_t> Decode(std::span<const uint8_t> stored, std::span<uint8_t> destination);

  int width_ = 11;
  uint16_t endCode_ = 0;
  uint16_t highestCode_ = 0;
  std::vector<int16_t> codes_;
  std::vector<uint16_t> prefixes_;
  std::vector<uint8_t> suffixes_;
  // Decoding: where the string of each code lies in work_, and its length. work_ holds the 256
  // single bytes, then the block being decoded, then room for the last copy to run past it.
  struct Entry {
    uint16_t start;
    uint16_t length;
  };
  static constexpr size_t kCodeCount = 4096;
  static constexpr size_t kDecodeCapacity = kBlockBufferSize;
  static constexpr size_t kCopyStep = 16;
  static constexpr size_t kWorkSize = kFirstCode + kDecodeCapacity + kCopyStep;
  static constexpr uint16_t kTooLong = 0xFFFF;
  static_assert(kTooLong > kDecodeCapacity);
  std::array<Entry, kCodeCount> entries_{};
  std::vector<uint8_t> work_;
};

}  // namespace crv
