// The system's cursors and the one shown. There is nothing on the screen to draw them: a cursor is
// a name for a shape, and the one shown is what the program last set.
#include <array>
#include <atomic>

#include "crvrendr/window.h"

struct CrvCursor {
  int id;
};

namespace {

constexpr std::array<CrvCursor, 2> kSystemCursors{{{IDC_ARROW}, {IDC_WAIT}}};

HCURSOR SystemCursor(int id) {
  for (const CrvCursor& cursor : kSystemCursors)
    if (cursor.id == id) return const_cast<HCURSOR>(&cursor);
  return nullptr;
}

std::atomic<HCURSOR> shown{SystemCursor(IDC_ARROW)};

}  // namespace

HCURSOR LoadCursor(HMODULE module, int id) { return module ? nullptr : SystemCursor(id); }

HCURSOR SetCursor(HCURSOR cursor) { return shown.exchange(cursor); }

HCURSOR GetCursor() { return shown.load(); }
