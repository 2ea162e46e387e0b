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

// Reads codes packed most significant bit first. Each one is taken from the four bytes where it
// starts, which may reach past the stored ones: zeros stand there, but a code that needs any of
// them is missing.
class CodeReader {
 public:
  CodeReader(std::span<const uint8_t> stored, int width)
      : bytes_(stored.data()), size_(stored.size()), width_(width) {}

  [[gnu::always_inline]] bool Get(uint16_t& code) {
    if (bit_ + static_cast<size_t>(width_) > size_ * 8) return false;
    const size_t at = bit_ >> 3;
    uint32_t word = 0;
    if (at + 4 <= size_) {
      word = LoadBig<uint32_t>(bytes_ + at);
    } else {
      for (size_t i = 0; i < 4; ++i) word = word << 8 | (at + i < size_ ? bytes_[at + i] : 0u);
    }
    code = static_cast<uint16_t>((word << (bit_ & 7)) >> (32 - width_));
    bit_ += static_cast<size_t>(width_);
    return true;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  int width_;
  size_t bit_ = 0;
};

// Copies `count` bytes between ranges that do not overlap, without a call for short strings.
[[gnu::always_inline]] inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t count) {
  if (count >= 8 && count <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4 && count < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count < 4) {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, count);
  }
}

// Every byte as the string of its code, with room to read eight bytes at the last one.
constexpr auto kSingleBytes = [] {
  std::array<uint8_t, 256 + 7> bytes{};
  for (size_t i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}();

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

LzwCodec::LzwCodec() : codes_(kHashSize), prefixes_(kHashSize), suffixes_(kHashSize) {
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
// length that the decode stack would have unwound.
std::optional<size_t> LzwCodec::LzwDecode(std::span<const uint8_t> stored,
                                          std::span<uint8_t> destination) {
  CodeReader reader(stored, width_);
  uint16_t code = 0;
  if (!reader.Get(code) || code >= kFirstCode || destination.empty()) return std::nullopt;
  uint8_t* const output = destination.data();
  output[0] = static_cast<uint8_t>(code);
  size_t length = 1;
  size_t oldStart = 0;
  size_t oldLength = 1;
  uint16_t nextCode = kFirstCode;
  for (;;) {
    if (!reader.Get(code) || (code > nextCode && code != endCode_)) return std::nullopt;
    if (code == endCode_) return length;
    // The string being defined is the old one and its own first byte.
    const bool defining = code == nextCode;
    const uint8_t* from = &kSingleBytes[code & 0xFF];
    size_t count = 1;
    if (defining) {
      from = output + oldStart;
      count = oldLength + 1;
    } else if (code >= kFirstCode) {
      from = output + starts_[code];
      count = lengths_[code];
    }
    const size_t room = destination.size() - length;
    if (count > kDecodeStackSize || count > room) return std::nullopt;
    uint8_t* const to = output + length;
    if (count <= 8 && room >= 8) {
      // Eight bytes at once, read before they are written: those past the string are
      // overwritten by the strings after it.
      uint64_t word;
      std::memcpy(&word, from, 8);
      std::memcpy(to, &word, 8);
    } else {
      CopyBytes(to, from, defining ? count - 1 : count);
    }
    if (defining) to[count - 1] = output[oldStart];
    if (nextCode <= highestCode_) {
      starts_[nextCode] = static_cast<uint16_t>(oldStart);
      lengths_[nextCode] = static_cast<uint16_t>(oldLength + 1);
      ++nextCode;
    }
    oldStart = length;
    oldLength = count;
    length += count;
  }
}

}  // namespace crv
