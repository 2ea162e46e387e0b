// Every allocation through operator new in this program is counted, and any one of them can be
// made to fail: `new` then calls the new handler, throws std::bad_alloc when there is none, and
// the nothrow forms answer null, as they do when memory has run out. The program replaces the
// global operator new to do so, which is why these tests are a program of their own.
#pragma once

#include <cstdint>

namespace crv {

// The allocations made since the program started.
uint64_t AllocationsMade();
void StartTrace();
void EndTrace();
// The allocations made and not yet deleted.
int64_t LiveAllocations();
// Their bytes, as the heap counts them.
int64_t LiveBytes();

// While it lives, the `nth` allocation from its making (the first is 1) fails, once.
class FailingAllocation {
 public:
  explicit FailingAllocation(uint64_t nth);
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  ~FailingAllocation();

  // Whether the allocation has been reached and failed.
  bool failed() const;
};

}  // namespace crv
