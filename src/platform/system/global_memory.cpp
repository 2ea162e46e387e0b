#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "crvrendr/system.h"
#include "platform/boundary.h"
#include "platform/live_handles.h"
#include "platform/system/global_blocks.h"

namespace crv::platform {
namespace {

// The bytes are shared with whoever keeps a pointer into them beyond a call (ShareGlobalBlock).
struct Block {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  size_t locks = 0;
};

struct GlobalHeap {
  std::unordered_map<HGLOBAL, Block> blocks;
  HGLOBAL lastHandle = 0;
};

GlobalHeap& Heap() { return Immortal<GlobalHeap>(); }

Block* Find(HGLOBAL handle) {
  return OrFailure([&] {
    const auto found = Heap().blocks.find(handle);
    return found == Heap().blocks.end() ? nullptr : &found->second;
  });
}

// Handles go round, so that a stale one stays bad for as long as 16 bits allow.
HGLOBAL NextFreeHandle() {
  GlobalHeap& heap = Heap();
  if (heap.blocks.size() == std::numeric_limits<HGLOBAL>::max()) return 0;
  do ++heap.lastHandle;
  while (heap.lastHandle == 0 || heap.blocks.contains(heap.lastHandle));
  return heap.lastHandle;
}

// The kernel's estimate counts the file cache that it would give up; the count of free pages,
// which does not, is the fallback.
uint64_t AvailableMemory() {
  std::ifstream report("/proc/meminfo");
  for (std::string word; report >> word;) {
    uint64_t kibibytes = 0;
    if (word == "MemAvailable:" && report >> kibibytes) return kibibytes * 1024;
  }
  return static_cast<uint64_t>(std::max(sysconf(_SC_AVPHYS_PAGES), 0L) * sysconf(_SC_PAGESIZE));
}

}  // namespace

std::shared_ptr<std::vector<uint8_t>> ShareGlobalBlock(HGLOBAL handle) {
  const Block* block = Find(handle);
  return block ? block->bytes : nullptr;
}

size_t CountGlobalBlocks() { return Heap().blocks.size(); }

}  // namespace crv::platform

using namespace crv::platform;

HGLOBAL GlobalAlloc(size_t size) {
  return OrFailure([&] {
    const HGLOBAL handle = NextFreeHandle();
    if (handle) Heap().blocks.emplace(handle, Block{std::make_shared<std::vector<uint8_t>>(size)});
    return handle;
  });
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t size) {
  Block* block = Find(handle);
  if (!block || block->locks > 0) return 0;
  return OrFailure([&] {
    block->bytes->resize(size);
    return handle;
  });
}

void* GlobalLock(HGLOBAL handle) {
  Block* block = Find(handle);
  if (!block || block->bytes->empty()) return nullptr;
  ++block->locks;
  return block->bytes->data();
}

void GlobalUnlock(HGLOBAL handle) {
  if (Block* block = Find(handle); block && block->locks > 0) --block->locks;
}

size_t GlobalSize(HGLOBAL handle) {
  const Block* block = Find(handle);
  return block ? block->bytes->size() : 0;
}

bool GlobalFree(HGLOBAL handle) { return Find(handle) && Heap().blocks.erase(handle) > 0; }

size_t CountGlobalBlocks() {
  return OrFailure([] { return Heap().blocks.size(); });
}

uint64_t GetFreeSpace() { return OrFailure(AvailableMemory); }
