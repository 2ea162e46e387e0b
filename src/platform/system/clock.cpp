/*
 * Counts steady-clock milliseconds in 32 bits, wrapping about every 49.7 days; the task is always
 * 1.
 */
#include <chrono>

#include "crvrendr/system.h"

uint32_t GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint16_t GetCurrentTask() { return 1; }
