#include "platform/memory_shortage.h"

#include <atomic>
#include <new>

namespace crv::platform {
namespace {

struct ThreadWatch {
  unsigned depth = 0;
  bool ranOut = false;
};

thread_local ThreadWatch watch;
// The handler that the outermost watch replaced; every thread's failure reaches it.
std::atomic<std::new_handler> replaced{nullptr};

void OnFailedAllocation() {
  if (const std::new_handler before = replaced.load()) {
    try {
      before();
      return;  // it found memory: `new` tries again
    } catch (...) {
      watch.ranOut = true;
      throw;
    }
  }
  watch.ranOut = true;
  throw std::bad_alloc();
}

}  // namespace

MemoryShortageWatch::MemoryShortageWatch() noexcept : outerRanOut_(watch.ranOut) {
  watch.ranOut = false;
  if (watch.depth++ > 0) return;
  const std::new_handler before = std::set_new_handler(&OnFailedAllocation);
  if (before == &OnFailedAllocation) return;  // another thread's watch installed it
  replaced = before;
  installed_ = true;
}

MemoryShortageWatch::~MemoryShortageWatch() {
  --watch.depth;
  if (installed_) std::set_new_handler(replaced.exchange(nullptr));
  watch.ranOut = watch.ranOut || outerRanOut_;
}

bool MemoryShortageWatch::ranOut() const noexcept { return watch.ranOut; }

void NoteMemoryShortage() noexcept { watch.ranOut = true; }

bool MemoryRanOut() noexcept { return watch.depth > 0 && watch.ranOut; }

}  // namespace crv::platform
