// The one bounded reader and writer behind every stream form. Fields are little-endian and
// unpadded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/byte_order.h"

namespace crv {

class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // All of `count` bytes, or failure; a failed read may leave the buffer partly filled.
  [[nodiscard]] virtual bool Read(void* buffer, size_t count) = 0;
  [[nodiscard]] virtual bool Write(const void* buffer, size_t count) = 0;

  // Reads the fields in order, each as wide as its type. On failure none of them is changed.
  template <Scalar... T>
  [[nodiscard]] bool ReadFields(T&... fields) {
    constexpr size_t size = (sizeof(T) + ...);
    uint8_t bytes[size];
    const uint8_t* next = bytes;
    if (size_t(lentEnd_ - lent_) >= size) {
      next = lent_;
      lent_ += size;
    } else if (!Read(bytes, size)) {
      return false;
    }
    ((fields = LoadLittle<T>(next), next += sizeof(T)), ...);
    return true;
  }

  template <Scalar... T>
  [[nodiscard]] bool WriteFields(T... fields) {
    uint8_t bytes[(sizeof(T) + ...)];
    uint8_t* next = bytes;
    ((StoreLittle(next, fields), next += sizeof(T)), ...);
    return Write(bytes, sizeof bytes);
  }

  template <Scalar T>
  [[nodiscard]] std::optional<T> ReadValue() {
    T value{};
    return ReadFields(value) ? std::optional(value) : std::nullopt;
  }

  [[nodiscard]] std::optional<uint8_t> ReadUInt8() { return ReadValue<uint8_t>(); }
  [[nodiscard]] std::optional<int16_t> ReadInt16() { return ReadValue<int16_t>(); }
  [[nodiscard]] std::optional<uint16_t> ReadUInt16() { return ReadValue<uint16_t>(); }
  [[nodiscard]] std::optional<int32_t> ReadInt32() { return ReadValue<int32_t>(); }
  [[nodiscard]] std::optional<uint32_t> ReadUInt32() { return ReadValue<uint32_t>(); }

  // The storage of these two grows with what is really read, so `count` may come from a file.
  [[nodiscard]] std::optional<std::vector<uint8_t>> ReadBytes(size_t count);
  // The next `count` bytes, for reading at once: where the stream holds them whole, in place,
  // else read into `spare`. Either way they last until the next read or `spare` changes.
  [[nodiscard]] virtual std::optional<std::span<const uint8_t>> ReadView(
      size_t count, std::vector<uint8_t>& spare);

  // A record type takes part by having `bool ReadRecord(ByteStream&, T&)` beside it.
  template <class T>
  [[nodiscard]] std::optional<std::vector<T>> ReadArray(size_t count) {
    std::vector<T> items;
    items.reserve(std::min(count, kReadAhead / sizeof(T)));
    while (items.size() < count) {
      T& item = items.emplace_back();
      if constexpr (Scalar<T>) {
        if (!ReadFields(item)) return std::nullopt;
      } else {
        if (!ReadRecord(*this, item)) return std::nullopt;
      }
    }
    return items;
  }

  [[nodiscard]] bool WriteBytes(std::span<const uint8_t> bytes) {
    return bytes.empty() || Write(bytes.data(), bytes.size());
  }

 protected:
  // Bytes a stream holds in place, which field reads take without a call; none by default.
  const uint8_t* lent_ = nullptr;
  const uint8_t* lentEnd_ = nullptr;

 private:
  // The most that is allocated on the word of a stored count.
  static constexpr size_t kReadAhead = 4096;
};

// Reads bytes that someone else owns. Writing fails.
class ByteReader final : public ByteStream {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) {
    lent_ = bytes.data();
    lentEnd_ = bytes.data() + bytes.size();
  }

  [[nodiscard]] bool Read(void* buffer, size_t count) override;
  [[nodiscard]] bool Write(const void*, size_t) override { return false; }
  [[nodiscard]] std::optional<std::span<const uint8_t>> ReadView(size_t count,
                                                                 std::vector<uint8_t>&) override {
    return Take(count);
  }

  // The next `count` bytes in place; nothing is consumed when there are fewer.
  [[nodiscard]] std::optional<std::span<const uint8_t>> Take(size_t count);
  std::span<const uint8_t> rest() const { return {lent_, size_t(lentEnd_ - lent_)}; }
};

// Collects what is written. Reading fails.
class ByteWriter final : public ByteStream {
 public:
  [[nodiscard]] bool Read(void*, size_t) override { return false; }
  [[nodiscard]] bool Write(const void* buffer, size_t count) override;

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace crv
