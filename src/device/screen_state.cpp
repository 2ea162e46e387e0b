#include "device/screen_state.h"

namespace crv {

// Holds the one shared screen state, created on first use.
ScreenState& Screen() {
  static ScreenState state;
  return state;
}

}  // namespace crv
