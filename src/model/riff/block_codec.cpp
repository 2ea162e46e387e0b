#include "model/riff/block_codec.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"

namespace crv {
namespace {

constexpr uint8_t kRunEscape = 0xFE;
constexpr size_t kLongestRun = 255;

size_t RunAt(std::span<const uint8_t> input, size_t start) {
  size_t length = 1;
  while (length < kLongestRun && start + length < input.size() &&
         input[start + length] == input[start])
    ++length;
  return length;
}

// Codes packed most significant bit first into a 32-bit accumulator.
class CodeWriter {
 public:
  CodeWriter(std::vector<uint8_t>& output, int width) : output_(output), width_(width) {}

  void Put(uint32_t code) {
    accumulator_ |= code << (32 - width_ - count_);
    count_ += width_;
    while (count_ >= 8) {
      output_.push_back(static_cast<uint8_t>(accumulator_ >> 24));
      accumulator_ <<= 8;
      count_ -= 8;
    }
  }

 private:
  std::vector<uint8_t>& output_;
  int width_;
  uint32_t accumulator_ = 0;
  int count_ = 0;
};

// Reads codes packed most significant bit first through a 64-bit window, whose top `count_` bits
// are the next ones, refilled four bytes at a time. A code that needs bits past the stored bytes
// is missing.
template <int kWidth>
class CodeReader {
 public:
  explicit CodeReader(std::span<const uint8_t> stored)
      : bytes_(stored.data()), size_(stored.size()) {}

  [[gnu::always_inline]] bool Get(uint16_t& code) {
    if (count_ < kWidth) [[unlikely]] {
      Refill();
      if (count_ < kWidth) return false;
    }
    code = static_cast<uint16_t>(window_ >> (64 - kWidth));
    window_ <<= kWidth;
    count_ -= kWidth;
    return true;
  }

 private:
  // Fewer than kWidth bits are left, so 32 more fit.
  void Refill() {
    if (taken_ + 4 <= size_) {
      window_ |= uint64_t{LoadBig<uint32_t>(bytes_ + taken_)} << (32 - count_);
      taken_ += 4;
      count_ += 32;
      return;
    }
    for (; taken_ < size_; ++taken_, count_ += 8)
      window_ |= uint64_t{bytes_[taken_]} << (56 - count_);
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t taken_ = 0;
  uint64_t window_ = 0;
  int count_ = 0;
};

}  // namespace

void RunLengthEncode(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  for (size_t at = 0; at < input.size();) {
    const uint8_t byte = input[at];
    size_t run = RunAt(input, at);
    // Two of an ordinary byte cost no more as literals, written one at a time.
    if (run == 2 && byte != kRunEscape) run = 1;
    if (run >= 3 || byte == kRunEscape) {
      output.insert(output.end(), {kRunEscape, static_cast<uint8_t>(run), byte});
    } else {
      output.push_back(byte);
    }
    at += run;
  }
}

std::optional<size_t> RunLengthDecode(std::span<const uint8_t> stored,
                                      std::span<uint8_t> destination) {
  size_t length = 0;
  for (size_t at = 0; at < stored.size();) {
    size_t count = 1;
    uint8_t value = stored[at];
    if (value == kRunEscape) {
      if (stored.size() - at < 3) return std::nullopt;
      count = stored[at + 1];
      value = stored[at + 2];
      at += 3;
    } else {
      ++at;
    }
    if (count > destination.size() - length) return std::nullopt;
    std::fill_n(destination.begin() + static_cast<ptrdiff_t>(length), count, value);
    length += count;
  }
  return length;
}

LzwCodec::LzwCodec()
    : codes_(kHashSize), prefixes_(kHashSize), suffixes_(kHashSize), work_(kWorkSize) {
  for (uint16_t byte = 0; byte < kFirstCode; ++byte) {
    work_[byte] = static_cast<uint8_t>(byte);
    entries_[byte] = {byte, 1};
  }
  SetCompression(MethodValue(BlockMethod::Lzw11));
}

void LzwCodec::SetCompression(uint32_t methodValue) {
  if (methodValue == MethodValue(BlockMethod::Lzw12)) width_ = 12;
  if (methodValue == MethodValue(BlockMethod::Lzw11)) width_ = 11;
  endCode_ = static_cast<uint16_t>((1 << width_) - 1);
  highestCode_ = static_cast<uint16_t>(endCode_ - 1);
}

size_t LzwCodec::Probe(uint16_t prefix, uint8_t suffix) const {
  auto index = static_cast<ptrdiff_t>((size_t{suffix} << kHashShift) ^ prefix);
  const ptrdiff_t step = index == 0 ? 1 : static_cast<ptrdiff_t>(kHashSize) - index;
  for (;;) {
    const auto slot = static_cast<size_t>(index);
    if (codes_[slot] == kFree || (prefixes_[slot] == prefix && suffixes_[slot] == suffix))
      return slot;
    index -= step;
    if (index < 0) index += static_cast<ptrdiff_t>(kHashSize);
  }
}

void LzwCodec::LzwEncode(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  output.clear();
  std::fill(codes_.begin(), codes_.end(), kFree);
  CodeWriter writer(output, width_);
  uint16_t nextCode = kFirstCode;
  uint16_t string = input.front();
  for (const uint8_t byte : input.subspan(1)) {
    const size_t slot = Probe(string, byte);
    if (codes_[slot] != kFree) {
      string = static_cast<uint16_t>(codes_[slot]);
      continue;
    }
    if (nextCode <= highestCode_) {
      codes_[slot] = static_cast<int16_t>(nextCode++);
      prefixes_[slot] = string;
      suffixes_[slot] = byte;
    }
    writer.Put(string);
    string = byte;
  }
  writer.Put(string);
  writer.Put(endCode_);
  writer.Put(0);
}

// Every string of the table lies whole in what was decoded before it: an entry is the string of
// the old code followed by the first byte after it. So a code is a copy of earlier output, of the
// length that the decode stack would have unwound. The block is decoded in work_ behind the 256
// single bytes, so that every code is a copy, and 16 bytes at a time: the bytes copied past a
// string are overwritten by the strings after it.
//
// The entry that the next code defines is known before that code is read: it is made first, so
// that the code naming it is an ordinary copy too. Once the table is full, that entry goes to the
// slot of the end code, which no copy reads.
template <int kWidth>
std::optional<size_t> LzwCodec::Decode(std::span<const uint8_t> stored,
                                       std::span<uint8_t> destination) {
  constexpr uint16_t kEndCode = (1 << kWidth) - 1;
  static_assert(kEndCode < kCodeCount);
  CodeReader<kWidth> reader(stored);
  uint16_t code = 0;
  if (!reader.Get(code) || code >= kFirstCode || destination.empty()) return std::nullopt;
  // Locals, which the bytes written cannot alias.
  uint8_t* const work = work_.data();
  Entry* const entries = entries_.data();
  const size_t end = kFirstCode + std::min(destination.size(), kDecodeCapacity);
  work[kFirstCode] = static_cast<uint8_t>(code);
  size_t length = kFirstCode + 1;
  size_t oldStart = kFirstCode;
  size_t oldLength = 1;
  uint16_t nextCode = kFirstCode;
  for (;;) {
    if (!reader.Get(code)) return std::nullopt;
    // The string being defined is the old one and its own first byte. One longer than the decode
    // stack gets a length that no room holds.
    const size_t newLength = oldLength + 1;
    entries[nextCode] = {static_cast<uint16_t>(oldStart), newLength > kDecodeStackSize
                                                              ? kTooLong
                                                              : static_cast<uint16_t>(newLength)};
    const bool defining = code >= nextCode;
    if (defining) {
      if (code == kEndCode) break;
      if (code > nextCode) return std::nullopt;
    }
    const size_t from = entries[code].start;
    const size_t count = entries[code].length;
    if (count > end - length) return std::nullopt;
    uint8_t* const to = work + length;
    // A string being defined ends in the byte that it starts with, which it finds here; any other
    // string overwrites it.
    *to = work[oldStart];
    // The bytes past the string may overlap the source; those of the string never do.
    std::memmove(to, work + from, kCopyStep);
    for (size_t at = kCopyStep; at < count; at += kCopyStep)
      std::memmove(to + at, work + from + at, kCopyStep);
    nextCode += nextCode < kEndCode ? 1 : 0;
    oldStart = length;
    oldLength = count;
    length += count;
  }
  length -= kFirstCode;
  std::memcpy(destination.data(), work + kFirstCode, length);
  return length;
}

std::optional<size_t> LzwCodec::LzwDecode(std::span<const uint8_t> stored,
                                          std::span<uint8_t> destination) {
  return width_ == 12 ? Decode<12>(stored, destination) : Decode<11>(stored, destination);
}

}  // namespace crv
