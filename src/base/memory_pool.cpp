#include "base/memory_pool.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "crvrendr/system.h"
#include "platform/memory_shortage.h"

namespace crv {
namespace {

// The pools of the process, in the order they were made. The list is never destroyed: a pool
// made by a static object, the engine pool among them, may leave it from a static destructor
// that runs after this list's would.
std::vector<MemoryPool*>& LivePools() {
  static auto* const pools = new std::vector<MemoryPool*>();
  return *pools;
}

std::unique_ptr<MemoryPool>& EnginePoolSlot() {
  static std::unique_ptr<MemoryPool> pool;
  return pool;
}

void ReportOutOfMemory() {
  platform::NoteMemoryShortage();
  MessageBox(nullptr, "Out of memory.", "Memory");
}

// The blocks come from the allocator of `new`, the library's one way to memory, so that its
// handler learns of a shortage here as well.
void* NewBlock(uint32_t size) { return ::operator new(std::max<size_t>(size, 1), std::nothrow); }

}  // namespace

MemoryPool::MemoryPool() { LivePools().push_back(this); }

MemoryPool::~MemoryPool() {
  for (const auto& [block, size] : blocks_) ::operator delete(const_cast<void*>(block));
  std::erase(LivePools(), this);
}

void* MemoryPool::Allocate(uint32_t size) {
  void* block = NewBlock(size);
  if (!block) return nullptr;
  try {
    blocks_.emplace(block, size);
  } catch (const std::bad_alloc&) {
    ::operator delete(block);
    return nullptr;
  }
  bytes_ += size;
  return block;
}

void* MemoryPool::Resize(void* block, uint32_t size) {
  const auto found = blocks_.find(block);
  if (found == blocks_.end()) return nullptr;
  const uint32_t oldSize = found->second;
  void* moved = Allocate(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(oldSize, size));
  (void)Free(block);
  return moved;
}

bool MemoryPool::Free(void* block) {
  const auto found = blocks_.find(block);
  if (found == blocks_.end()) return false;
  bytes_ -= found->second;
  blocks_.erase(found);
  ::operator delete(block);
  return true;
}

bool MemoryPool::Shrink() {
  const uint64_t counted =
      std::accumulate(blocks_.begin(), blocks_.end(), uint64_t{0},
                      [](uint64_t sum, const auto& b) { return sum + b.second; });
  if (counted != bytes_) return false;
  malloc_trim(0);
  return true;
}

bool CreateEnginePool() {
  auto& pool = EnginePoolSlot();
  try {
    if (!pool) pool = std::make_unique<MemoryPool>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void DestroyEnginePool() { EnginePoolSlot().reset(); }

MemoryPool* EnginePool() { return EnginePoolSlot().get(); }

void* MemAlloc(uint32_t size) {
  MemoryPool* pool = EnginePool();
  if (size == 0 || !pool) return nullptr;
  void* block = pool->Allocate(size);
  if (!block) ReportOutOfMemory();
  return block;
}

void* MemRealloc(void* block, uint32_t size) {
  if (!block) return MemAlloc(size);
  MemoryPool* pool = EnginePool();
  if (!pool || !pool->Owns(block)) return nullptr;
  void* moved = pool->Resize(block, size);
  if (!moved) ReportOutOfMemory();
  return moved;
}

bool MemFree(void* block) {
  if (!block) return true;
  MemoryPool* pool = EnginePool();
  return pool && pool->Free(block);
}

bool MemShrinkPools() {
  // Like the enumeration it stands for, this stops at the first damaged pool.
  return std::all_of(LivePools().begin(), LivePools().end(),
                     [](MemoryPool* pool) { return pool->Shrink(); });
}

}  // namespace crv
