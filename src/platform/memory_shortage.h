// Whether memory ran out during one call of an entry point. Much of the drawing code lets a part
// that it cannot make go and carries on with the rest, as it must for damaged drawings; when the
// reason was a shortage of memory, the entry point must still answer failure rather than success
// over a picture that lacks the part. A watch at the entry point learns of every allocation that
// failed in its thread while it lived, wherever the failure was caught.
#pragma once

namespace crv::platform {

// Watches the calling thread from its making to its end. The outermost watch installs a handler
// for failed allocations of `new` (the handler held before is called first, and a handler that
// finds memory clears nothing); the failures that do not come from `new` are noted with
// `NoteMemoryShortage`. Watches nest: an inner watch sees only its own call, and the outer one
// sees the inner's as well. Calls come from one thread at a time; a second thread that enters
// while a watch is on may go unwatched, but is never harmed.
class __attribute__((visibility("default"))) MemoryShortageWatch {
 public:
  MemoryShortageWatch() noexcept;
  MemoryShortageWatch(const MemoryShortageWatch&) = delete;
  MemoryShortageWatch& operator=(const MemoryShortageWatch&) = delete;
  ~MemoryShortageWatch();

  // Whether an allocation has failed in this thread since the watch was made.
  [[nodiscard]] bool ranOut() const noexcept;

 private:
  bool outerRanOut_;
  bool installed_ = false;
};

// For memory that does not come from `new` (a pool, a library's own allocator) when it runs out.
__attribute__((visibility("default"))) void NoteMemoryShortage() noexcept;
// Whether memory ran out during the innermost watch of this thread; false without one.
__attribute__((visibility("default"))) bool MemoryRanOut() noexcept;

}  // namespace crv::platform
