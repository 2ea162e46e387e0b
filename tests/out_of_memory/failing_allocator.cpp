/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation fail.
 * The throwing and nothrow forms of new both end in Allocate, which numbers the request, refuses
 * it if its number is the armed one, and otherwise counts the block it got. The forms of delete
 * end in Release, which undoes that count. FailingAllocation arms and disarms through the same
 * global atomics, so only one should be alive at a time.
 */
#include "failing_allocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

// The sanitizers' runtime; nothing without one.
extern "C" __attribute__((weak)) void __sanitizer_print_stack_trace();

namespace crv {
namespace {

std::atomic<uint64_t> made{0};
std::atomic<int64_t> live{0};
std::atomic<int64_t> liveBytes{0};
// The number, counted from the start, of the allocation that fails; 0 for none.
std::atomic<uint64_t> failing{0};
std::atomic<bool> hasFailed{false};
// CRV_SHOW_FAILED_ALLOCATIONS in the environment prints where each failed allocation was made.
const bool showFailures = std::getenv("CRV_SHOW_FAILED_ALLOCATIONS") != nullptr;

// Null when the allocation is the one to fail.
void* Allocate(size_t size, size_t alignment) {
  const uint64_t number = ++made;
  // Numbers start at 1, so a `failing` of 0 matches none.
  if (number == failing.load()) {
    hasFailed = true;
    if (showFailures && __sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
    return nullptr;
  }
  // malloc(0) may answer null, which would pass for a failure here, while new must give a real
  // pointer.
  size = size ? size : 1;
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
  // The plain forms pass 0 and take malloc.
  void* block = alignment <= alignof(std::max_align_t)
                    ? std::malloc(size)
                    : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (block) {
    ++live;
    liveBytes += int64_t(malloc_usable_size(block));
  }
  return block;
}

// As the standard allocator does: the new handler, while there is one, may find memory.
void* AllocateOrThrow(size_t size, size_t alignment) {
  for (;;) {
    // A retry takes a new number, so it gets past the armed failure once the handler returns.
    if (void* block = Allocate(size, alignment)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// A handler may throw bad_alloc itself, which also becomes null; any other exception ends the
// program, as this is noexcept.
void* AllocateOrNull(size_t size, size_t alignment) noexcept {
  try {
    return AllocateOrThrow(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Release(void* block) noexcept {
  if (!block) return;
  --live;
  // Must come before free, while the block can still be measured; the same measure was added in
  // Allocate, so the sum balances.
  liveBytes -= int64_t(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

uint64_t AllocationsMade() { return made; }
int64_t LiveAllocations() { return live; }
int64_t LiveBytes() { return liveBytes; }

FailingAllocation::FailingAllocation(uint64_t nth) {
  hasFailed = false;
  // With 41 made and nth 1, number 42 fails.
  failing = made + nth;
}

FailingAllocation::~FailingAllocation() { failing = 0; }

bool FailingAllocation::failed() const { return hasFailed; }

}  // namespace crv

using crv::AllocateOrThrow;
using crv::Release;

void* operator new(size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, size_t(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, size_t(alignment));
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return crv::AllocateOrNull(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return crv::AllocateOrNull(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return crv::AllocateOrNull(size, size_t(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return crv::AllocateOrNull(size, size_t(alignment));
}

// free takes blocks from malloc and aligned_alloc alike, so size and alignment can be ignored.
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
