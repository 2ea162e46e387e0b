// The pools that bulk buffers of the engine come from: point storage, pixel and palette blocks,
// row and copy buffers. The engine's start-up makes the engine pool and its shut-down destroys
// it; `MemAlloc`, `MemRealloc` and `MemFree` work on that pool and accept empty sizes and null
// blocks, so that callers need not test for them. Class instances come from `new`, not from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace crv {

// A pool of uninitialised blocks. A pool knows its blocks: freeing one that it did not hand out
// fails instead of damaging it, and whatever is still allocated goes when the pool does. Pools
// register themselves with the process, so that `MemShrinkPools` can reach each of them.
class MemoryPool {
 public:
  MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;
  ~MemoryPool();

  // A new block of `size` bytes, or null when memory has run out. Zero bytes is a valid request
  // here; `MemAlloc` spares the pool from it.
  [[nodiscard]] void* Allocate(uint32_t size);
  // The block resized, keeping the first bytes; it may have moved. Null when memory has run out
  // or the block is not this pool's, and the block is then as it was.
  [[nodiscard]] void* Resize(void* block, uint32_t size);
  // False when the block is not this pool's.
  bool Free(void* block);

  bool Owns(const void* block) const { return blocks_.contains(block); }
  size_t BlockCount() const { return blocks_.size(); }
  // The bytes of all blocks alive.
  uint64_t ByteCount() const { return bytes_; }

  // Hands the memory that no block uses back to the system. False when the pool's records do not
  // add up, which is what a damaged pool looks like.
  bool Shrink();

 private:
  std::unordered_map<const void*, uint32_t> blocks_;  // Each block's size.
  uint64_t bytes_ = 0;
};

// Makes the engine pool; false when it cannot be made. Nothing happens when it exists already.
[[nodiscard]] bool CreateEnginePool();
// Frees the engine pool with every block still in it.
void DestroyEnginePool();
// Null before `CreateEnginePool` and after `DestroyEnginePool`.
MemoryPool* EnginePool();

// Null for a size of 0, when there is no engine pool, and when memory has run out; the last also
// tells the user, once for each failure.
[[nodiscard]] void* MemAlloc(uint32_t size);
// `MemAlloc` for a null block. Otherwise the block resized, or null with the block unchanged: the
// caller replaces its pointer only with a result that is not null.
[[nodiscard]] void* MemRealloc(void* block, uint32_t size);
// True for a null block, and when the block went back to the engine pool; false for a block that
// is not the pool's.
bool MemFree(void* block);
// Releases the unused memory of every pool. False when one of them is damaged.
bool MemShrinkPools();

}  // namespace crv
