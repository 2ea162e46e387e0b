// Nothing thrown inside the library leaves an entry point, and no entry point answers success
// over work that memory ran short for: it answers failure instead.
#pragma once

#include "platform/memory_shortage.h"

namespace crv {

// A body that hands out what it made (a drawing, a block) checks `platform::MemoryRanOut()`
// before it does, and keeps it when memory ran out: what it answered is thrown away here.
template <class Result, class Body>
Result Guarded(Result failure, Body body) noexcept {
  const platform::MemoryShortageWatch watch;
  try {
    Result result = body();
    return watch.ranOut() ? failure : result;
  } catch (...) {
    return failure;
  }
}

// For an entry point that releases what the caller holds: what it released stays released
// whatever ran short on the way, and it answers so.
template <class Result, class Body>
Result GuardedRelease(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace crv
