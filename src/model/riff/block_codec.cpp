#include "model/riff/block_codec.h"

#include <algorithm>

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

// Reads up to four bytes ahead of the code it delivers; bytes beyond the stored ones are zeros,
// but a code that needs any of them is missing.
class CodeReader {
 public:
  CodeReader(std::span<const uint8_t> stored, int width) : stored_(stored), width_(width) {}

  std::optional<uint16_t> Get() {
    while (count_ <= 24) {
      const uint32_t byte = next_ < stored_.size() ? stored_[next_] : 0;
      ++next_;
      accumulator_ |= byte << (24 - count_);
      count_ += 8;
    }
    const auto code = static_cast<uint16_t>(accumulator_ >> (32 - width_));
    accumulator_ <<= width_;
    count_ -= width_;
    used_ += static_cast<size_t>(width_);
    if (used_ > stored_.size() * 8) return std::nullopt;
    return code;
  }

 private:
  std::span<const uint8_t> stored_;
  int width_;
  size_t next_ = 0;
  size_t used_ = 0;
  uint32_t accumulator_ = 0;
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

std::optional<size_t> LzwCodec::LzwDecode(std::span<const uint8_t> stored,
                                          std::span<uint8_t> destination) {
  CodeReader reader(stored, width_);
  const auto first = reader.Get();
  if (!first || *first >= kFirstCode || destination.empty()) return std::nullopt;
  uint16_t oldCode = *first;
  auto character = static_cast<uint8_t>(oldCode);
  destination[0] = character;
  size_t length = 1;
  uint16_t nextCode = kFirstCode;
  // The string table is indexed by code here; the encoder's hash slots are not used.
  for (;;) {
    const auto code = reader.Get();
    if (!code || (*code > nextCode && *code != endCode_)) return std::nullopt;
    if (*code == endCode_) return length;
    size_t depth = 0;
    uint16_t unwind = *code;
    if (*code == nextCode) {
      stack_[depth++] = character;
      unwind = oldCode;
    }
    while (unwind >= kFirstCode) {
      if (depth == kDecodeStackSize) return std::nullopt;
      stack_[depth++] = suffixes_[unwind];
      unwind = prefixes_[unwind];
    }
    if (depth == kDecodeStackSize) return std::nullopt;
    stack_[depth++] = static_cast<uint8_t>(unwind);
    character = static_cast<uint8_t>(unwind);
    if (depth > destination.size() - length) return std::nullopt;
    std::reverse_copy(stack_.begin(), stack_.begin() + static_cast<ptrdiff_t>(depth),
                      destination.begin() + static_cast<ptrdiff_t>(length));
    length += depth;
    if (nextCode <= highestCode_) {
      prefixes_[nextCode] = oldCode;
      suffixes_[nextCode] = character;
      ++nextCode;
    }
    oldCode = *code;
  }
}

}  // namespace crv
