// A metafile context whose recorder keeps the calls made on it, so that tests see which GDI calls
// a device issues: records by function, selections and deletions by object.
#pragma once

#include <cstdint>
#include <vector>

#include "crvrendr/gdi.h"

namespace crv {

struct LoggedCall {
  uint16_t function = 0;
  // In the order a metafile record stores them: the last argument first.
  std::vector<uint16_t> words;
  // Selections and deletions: the object's identity.
  const void* object = nullptr;
};

// Selections and deletions carry these function numbers.
inline constexpr uint16_t kLoggedDelete = 0xFFFF;

struct CallLog {
  std::vector<LoggedCall> calls;

  size_t Count(uint16_t function) const;
  size_t Count(uint16_t function, const void* object) const;
  // The objects selected, in order.
  std::vector<const void*> Selected() const;
  void Clear() { calls.clear(); }
};

// A recording context that logs into `log`, which must outlive it. Delete it with DeleteDC.
HDC CreateLoggingDC(CallLog& log);

}  // namespace crv
