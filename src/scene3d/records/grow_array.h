// The growable arrays behind the variable-length data of 3D records, and their stream form.
// Capacity grows by at least `growBy` elements at a time, as stored scenes were tuned for;
// counts in memory are size_t, stored counts 16-bit. Growth failures throw std::bad_alloc,
// which the readers and builders turn into a failed result.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "base/byte_order.h"
#include "scene3d/records/object_stream3d.h"

namespace crv {

// The sub-record type of each element family.
enum ArrayType3D : uint32_t {
  kBytesArray3D = 0x1066,
  kWordsArray3D = 0x1046,
  kLongsArray3D = 0x1048,
  kDoublesArray3D = 0x1060,
  kPoints2DArray3D = 0x106C,
  kVectorsArray3D = 0x1020,
  kTriplesArray3D = 0x1064,
  kVectorPairsArray3D = 0x1024,
  kFaceVerticesArray3D = 0x104E,
  kPooledWords3D = 0x1068,
  kVectorPair3D = 0x104A,
};

// The most elements a stored count can give.
inline constexpr size_t kMaxStoredCount3D = std::numeric_limits<int16_t>::max();
// An index above this always reallocates in SetAtGrow, as stored 16-bit counts require.
inline constexpr size_t kSetAtGrowDirectLimit = 32766;

template <class T>
class GrowArray3D {
 public:
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  size_t capacity() const { return items_.capacity(); }
  T& operator[](size_t index) { return items_[index]; }
  const T& operator[](size_t index) const { return items_[index]; }
  T* data() { return items_.data(); }
  const T* data() const { return items_.data(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<T>& items() const { return items_; }
  std::vector<T>& items() { return items_; }

  int16_t growBy = 0;

  // 0 frees the storage; otherwise the capacity grows to the larger of n and capacity + growBy.
  void SetSize(size_t count) {
    if (count == 0) {
      std::vector<T>().swap(items_);
      return;
    }
    const size_t grown = items_.capacity() + static_cast<size_t>(std::max<int16_t>(growBy, 0));
    items_.reserve(std::max(count, grown));
    items_.resize(count);
  }
  void FreeExtra() {
    if (items_.capacity() != 0 && items_.capacity() != items_.size()) items_.shrink_to_fit();
  }
  void SetAtGrow(size_t index, const T& element) {
    if (index >= items_.size()) {
      if (index > kSetAtGrowDirectLimit || index >= items_.capacity()) {
        SetSize(index + 1);
      } else {
        items_.resize(index + 1);
      }
    }
    items_[index] = element;
  }
  // Inserting past the end leaves the elements between value-initialised.
  void InsertCopies(size_t index, const T& element, size_t count) {
    if (index < items_.size()) {
      Reserve(items_.size() + count);
      items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), count, element);
    } else {
      SetSize(index + count);
      std::fill_n(items_.begin() + static_cast<std::ptrdiff_t>(index), count, element);
    }
  }
  void InsertArray(size_t index, const GrowArray3D& other) {
    if (other.empty()) return;
    index = std::min(index, items_.size());
    Reserve(items_.size() + other.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), other.items_.begin(),
                  other.items_.end());
  }
  void RemoveAt(size_t index, size_t count) {
    if (index >= items_.size()) return;
    const size_t end = std::min(items_.size(), index + count);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index),
                 items_.begin() + static_cast<std::ptrdiff_t>(end));
  }
  void Swap(size_t i, size_t j) { std::swap(items_[i], items_[j]); }
  void Append(const T& element) { SetAtGrow(items_.size(), element); }

 private:
  void Reserve(size_t count) {
    if (count > items_.capacity()) {
      const size_t grown = items_.capacity() + static_cast<size_t>(std::max<int16_t>(growBy, 0));
      items_.reserve(std::max(count, grown));
    }
  }

  std::vector<T> items_;
};

// The stream form of a stored array: header (type, count x element size + 2), a 16-bit count,
// the elements field by field. A record type takes part through ReadRecord and WriteRecord.
// Reading grows the array only with the elements really read; on any failure it is emptied.
template <class T>
[[nodiscard]] bool WriteArray3D(CObjectStream3D& stream, uint32_t type, uint32_t elementSize,
                                const GrowArray3D<T>& array) {
  if (array.size() > kMaxStoredCount3D) return false;
  const auto count = static_cast<int16_t>(array.size());
  if (!stream.BeginWrite(type, static_cast<uint32_t>(count) * elementSize + 2) ||
      !stream.stream().WriteFields(count))
    return false;
  for (const T& element : array) {
    if constexpr (Scalar<T>) {
      if (!stream.stream().WriteFields(element)) return false;
    } else {
      if (!WriteRecord(stream.stream(), element)) return false;
    }
  }
  return stream.EndWrite(type);
}

template <class T>
[[nodiscard]] bool ReadArray3D(CObjectStream3D& stream, GrowArray3D<T>& array) {
  const auto read = [&] {
    if (!stream.SkipHeader()) return false;
    const auto count = stream.stream().ReadInt16();
    if (!count || *count < 0) return false;
    auto elements = stream.stream().ReadArray<T>(static_cast<size_t>(*count));
    if (!elements) return false;
    array.SetSize(0);
    array.items() = std::move(*elements);
    uint32_t type = 0;
    return stream.EndRead(type);
  };
  try {
    if (read()) return true;
  } catch (const std::bad_alloc&) {
  }
  array.SetSize(0);
  return false;
}

}  // namespace crv
