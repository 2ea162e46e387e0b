// What a program shows its user on the layer's behalf: message boxes, beeps and the pointer's
// shape, each through a hook of the program's, silent without one.
#include <array>
#include <cstdint>

#include "crvrendr/system.h"

namespace {

AlertHooks alertHooks;

// The system's cursors, by the numbers that name them. A cursor's handle is its number.
constexpr std::array<uintptr_t, 2> kSystemCursors{32512, 32514};

HCURSOR CursorHandle(uintptr_t number) {
  return reinterpret_cast<HCURSOR>(number);  // NOLINT(performance-no-int-to-ptr)
}

bool IsSystemCursor(HCURSOR cursor) {
  for (const uintptr_t number : kSystemCursors)
    if (cursor == CursorHandle(number)) return true;
  return false;
}

HCURSOR currentCursor = CursorHandle(kSystemCursors[0]);

}  // namespace

void SetAlertHooks(const AlertHooks* hooks) { alertHooks = hooks ? *hooks : AlertHooks{}; }

void MessageBox(HWND owner, const char* text, const char* caption) {
  if (alertHooks.messageBox) alertHooks.messageBox(alertHooks.data, owner, text, caption);
}

void MessageBeep() {
  if (alertHooks.beep) alertHooks.beep(alertHooks.data);
}

HCURSOR LoadCursor(HMODULE module, const char* name) {
  const HCURSOR cursor = CursorHandle(reinterpret_cast<uintptr_t>(name));
  return !module && IsSystemCursor(cursor) ? cursor : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  if (cursor && !IsSystemCursor(cursor)) return nullptr;
  const HCURSOR previous = currentCursor;
  currentCursor = cursor;
  if (alertHooks.cursor && cursor != previous) alertHooks.cursor(alertHooks.data, cursor);
  return previous;
}
