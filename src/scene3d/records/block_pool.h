// A pool of storage blocks for the many small records of one rendering or one mesh: storage
// handed out stays valid and in place until the pool is reset. Also the 16-bit word arrays
// that live in such a pool, and sorted insertion into any indexed list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/function_ref.h"
#include "scene3d/records/object_stream3d.h"

namespace crv {

// The block size of the face lists.
inline constexpr uint16_t kFaceListBlockSize = 32767;

class BlockPool3D {
 public:
  explicit BlockPool3D(uint16_t blockSize = kFaceListBlockSize, bool trimOnClose = false)
      : blockSize_(blockSize), trimOnClose_(trimOnClose) {}
  BlockPool3D(const BlockPool3D&) = delete;
  BlockPool3D& operator=(const BlockPool3D&) = delete;

  // `count` bytes, aligned for any record, or null for 0 bytes or when memory runs out. A
  // request larger than a block gets a block of its own, and the current block goes on.
  uint8_t* PoolAlloc(size_t count);
  // As PoolAlloc, throwing std::bad_alloc instead of answering null.
  uint8_t* PoolAllocOrThrow(size_t count);
  // With trimming on, the current block keeps only what it handed out, and the next request
  // opens a new block.
  void PoolCloseBlock();
  // Frees every block.
  void PoolReset();
  // The pool's last use: every block goes.
  void PoolDestroy() { PoolReset(); }

  size_t blockCount() const { return blocks_.size(); }
  // Bytes handed out of block `index` (alignment padding included), and its usable size.
  size_t BlockUsed(size_t index) const { return blocks_[index].used; }
  size_t BlockCapacity(size_t index) const { return blocks_[index].capacity; }

 private:
  struct Block {
    std::unique_ptr<uint8_t[]> data;
    size_t used = 0;
    size_t capacity = 0;
  };

  uint8_t* NewBlock(size_t capacity, size_t count);

  std::vector<Block> blocks_;
  // Index of the block being filled, or none.
  size_t current_ = kNoBlock;
  uint16_t blockSize_;
  bool trimOnClose_;
  static constexpr size_t kNoBlock = static_cast<size_t>(-1);
};

// 16-bit words in a pool; the pool outlives the array.
class PooledWordArray3D {
 public:
  explicit PooledWordArray3D(BlockPool3D& pool) : pool_(&pool) {}

  // Throws std::bad_alloc when the pool cannot serve.
  void PooledWordsAllocate(size_t count);
  // Copies the other's words; an empty array first takes as many.
  void PooledWordsAssign(const PooledWordArray3D& other);
  std::span<uint16_t> words() { return {words_, count_}; }
  std::span<const uint16_t> words() const { return {words_, count_}; }
  size_t size() const { return count_; }

 private:
  friend bool ReadPooledWords3D(CObjectStream3D& stream, PooledWordArray3D& words);

  BlockPool3D* pool_;
  size_t count_ = 0;
  uint16_t* words_ = nullptr;
};

// Sub-record 0x1068: the 16-bit count and the words.
[[nodiscard]] bool WritePooledWords3D(CObjectStream3D& stream, const PooledWordArray3D& words);
// The words into the array's pool; a failed read leaves the array empty.
[[nodiscard]] bool ReadPooledWords3D(CObjectStream3D& stream, PooledWordArray3D& words);

// Sorted insertion into an indexed list: an item equal to an element met as a midpoint goes
// before it, one equal to the last element left goes after it.
template <class Item>
struct SortedListOps {
  // compare(item, index of an element) -> negative, 0 or positive.
  FunctionRef<int(const Item&, size_t)> compare;
  FunctionRef<void(size_t, const Item&)> insert;
  size_t count;
};

// The binary search of `FindSortedPosition` between lo and hi, both valid indices.
template <class Item>
size_t SearchSorted(const Item& item, size_t lo, size_t hi, const SortedListOps<Item>& ops) {
  while (hi > lo) {
    const size_t mid = lo + (hi - lo + 1) / 2;
    const int order = ops.compare(item, mid);
    if (order == 0) return mid;
    if (order > 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return ops.compare(item, hi) < 0 ? hi : hi + 1;
}

template <class Item>
size_t FindSortedPosition(const Item& item, const SortedListOps<Item>& ops) {
  return ops.count == 0 ? 0 : SearchSorted(item, 0, ops.count - 1, ops);
}

template <class Item>
size_t InsertSorted(const Item& item, const SortedListOps<Item>& ops) {
  const size_t position = FindSortedPosition(item, ops);
  ops.insert(position, item);
  return position;
}

}  // namespace crv
