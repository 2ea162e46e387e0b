/*
 * Hands out storage for 3D records from large blocks that are freed together, and keeps arrays of
 * 16-bit words in that storage. Requests advance through the current block until one does not fit,
 * and then a new block opens. The word arrays borrow their storage from the pool, so a reset
 * leaves their pointers dangling.
 */
#include "scene3d/records/block_pool.h"
#include "scene3d/records/grow_array.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace crv {

namespace {

constexpr size_t kPoolAlignment = alignof(std::max_align_t);

// Rounds up to a multiple of the alignment, so that the next request starts aligned too: with an
// alignment of 16, 20 bytes take (20 + 15) / 16 * 16 = 32.
size_t Aligned(size_t count) {
  return (count + kPoolAlignment - 1) / kPoolAlignment * kPoolAlignment;
}

}  // namespace

uint8_t* BlockPool3D::NewBlock(size_t capacity, size_t count) {
  try {
    Block block{std::make_unique<uint8_t[]>(capacity), count, capacity};
    uint8_t* start = block.data.get();
    blocks_.push_back(std::move(block));
    return start;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

uint8_t* BlockPool3D::PoolAlloc(size_t count) {
  if (count == 0) return nullptr;
  const size_t size = Aligned(count);
  // An oversized request gets a block of its own, full from the start; current_ stays put, so the
  // open block goes on serving smaller requests.
  if (size > blockSize_) return NewBlock(size, size);
  if (current_ != kNoBlock && blocks_[current_].used + size <= blocks_[current_].capacity) {
    Block& block = blocks_[current_];
    uint8_t* start = block.data.get() + block.used;
    block.used += size;
    return start;
  }
  uint8_t* start = NewBlock(blockSize_, size);
  if (start) current_ = blocks_.size() - 1;
  return start;
}

uint8_t* BlockPool3D::PoolAllocOrThrow(size_t count) {
  uint8_t* start = PoolAlloc(count);
  if (!start) throw std::bad_alloc();
  return start;
}

void BlockPool3D::PoolCloseBlock() {
  if (!trimOnClose_ || current_ == kNoBlock) return;
  // The storage stays where it is, since records in it are still in use; the block only stops
  // serving requests.
  blocks_[current_].capacity = blocks_[current_].used;
  current_ = kNoBlock;
}

void BlockPool3D::PoolReset() {
  blocks_.clear();
  current_ = kNoBlock;
}

void PooledWordArray3D::PooledWordsAllocate(size_t count) {
  if (count > SIZE_MAX / 2) throw std::bad_alloc();
  uint8_t* storage = pool_->PoolAllocOrThrow(count * 2);
  words_ = reinterpret_cast<uint16_t*>(storage);
  count_ = count;
}

void PooledWordArray3D::PooledWordsAssign(const PooledWordArray3D& other) {
  // An array that already has a size keeps it: three words assigned from five take the first
  // three, and assigned from two keep their third.
  if (count_ == 0) PooledWordsAllocate(other.count_);
  std::copy_n(other.words_, std::min(count_, other.count_), words_);
}

bool WritePooledWords3D(CObjectStream3D& stream, const PooledWordArray3D& array) {
  // The count is stored as a signed 16-bit word, ahead of the words: three words make a body of 3
  // * 2 + 2 = 8 bytes.
  if (array.size() > 0x7FFF) return false;
  const auto count = static_cast<int16_t>(array.size());
  if (!stream.BeginWrite(kPooledWords3D, static_cast<uint32_t>(count) * 2 + 2) ||
      !stream.stream().WriteFields(count))
    return false;
  for (const uint16_t word : array.words()) {
    if (!stream.stream().WriteFields(word)) return false;
  }
  return stream.EndWrite(kPooledWords3D);
}

bool ReadPooledWords3D(CObjectStream3D& stream, PooledWordArray3D& array) {
  // Emptied first, so that a read failing before the words are stored leaves no old ones behind.
  array.count_ = 0;
  array.words_ = nullptr;
  if (!stream.SkipHeader()) return false;
  const auto count = stream.stream().ReadInt16();
  if (!count || *count < 0) return false;
  const auto read = stream.stream().ReadArray<uint16_t>(static_cast<size_t>(*count));
  if (!read) return false;
  if (!read->empty()) {
    auto* storage = reinterpret_cast<uint16_t*>(array.pool_->PoolAlloc(read->size() * 2));
    if (!storage) return false;
    std::copy(read->begin(), read->end(), storage);
    array.words_ = storage;
    array.count_ = read->size();
  }
  uint32_t type = 0;
  return stream.EndRead(type);
}

}  // namespace crv
