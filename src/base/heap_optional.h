// An optional value kept on the heap: one pointer while empty, the value's own block when set.
// For slots that most holders leave empty. It copies and compares as std::optional does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace crv {

template <class T>
class HeapOptional {
 public:
  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}
  HeapOptional(const T& value) : value_(std::make_unique<T>(value)) {}
  HeapOptional(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
  HeapOptional(const std::optional<T>& value) {
    if (value) value_ = std::make_unique<T>(*value);
  }
  HeapOptional(std::optional<T>&& value) {
    if (value) value_ = std::make_unique<T>(std::move(*value));
  }
  HeapOptional(const HeapOptional& other) {
    if (other.value_) value_ = std::make_unique<T>(*other.value_);
  }
  HeapOptional(HeapOptional&&) noexcept = default;
  ~HeapOptional() = default;

  HeapOptional& operator=(const HeapOptional& other) {
    if (this == &other) return *this;
    if (!other.value_) {
      value_.reset();
    } else if (value_) {
      *value_ = *other.value_;
    } else {
      value_ = std::make_unique<T>(*other.value_);
    }
    return *this;
  }
  HeapOptional& operator=(HeapOptional&&) noexcept = default;
  HeapOptional& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }
  HeapOptional& operator=(const T& value) {
    if (value_) {
      *value_ = value;
    } else {
      value_ = std::make_unique<T>(value);
    }
    return *this;
  }
  HeapOptional& operator=(T&& value) {
    if (value_) {
      *value_ = std::move(value);
    } else {
      value_ = std::make_unique<T>(std::move(value));
    }
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() { value_.reset(); }

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return value_ != nullptr; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  // The value, or null when empty.
  T* get() { return value_.get(); }
  const T* get() const { return value_.get(); }

  // For holders of the value's own kind, std::optional.
  operator std::optional<T>() const& { return value_ ? std::optional<T>(*value_) : std::nullopt; }
  operator std::optional<T>() && {
    std::optional<T> value;
    if (value_) value.emplace(std::move(*value_));
    value_.reset();
    return value;
  }

  friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
    return a.value_ ? b.value_ && *a.value_ == *b.value_ : !b.value_;
  }
  friend bool operator==(const HeapOptional& a, std::nullopt_t) { return !a.value_; }

 private:
  std::unique_ptr<T> value_;
};

// Bytes that most holders have none of: one pointer while empty. Empty and absent are the same.
class SparseBytes {
 public:
  SparseBytes() = default;
  SparseBytes(std::vector<uint8_t> bytes) {
    if (!bytes.empty()) bytes_ = std::move(bytes);
  }

  bool empty() const { return !bytes_ || bytes_->empty(); }
  size_t size() const { return bytes_ ? bytes_->size() : 0; }
  const std::vector<uint8_t>& bytes() const {
    static const std::vector<uint8_t> kNone;
    return bytes_ ? *bytes_ : kNone;
  }
  // The bytes to change, made when there were none.
  std::vector<uint8_t>& edit() { return bytes_ ? *bytes_ : bytes_.emplace(); }
  operator std::span<const uint8_t>() const { return bytes(); }

  friend bool operator==(const SparseBytes& a, const SparseBytes& b) {
    return a.bytes() == b.bytes();
  }
  friend bool operator==(const SparseBytes& a, const std::vector<uint8_t>& b) {
    return a.bytes() == b;
  }

 private:
  HeapOptional<std::vector<uint8_t>> bytes_;
};

}  // namespace crv
