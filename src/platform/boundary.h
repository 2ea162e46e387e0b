// What every entry point of the platform layer needs at the C boundary.
#pragma once

#include <exception>
#include <type_traits>

namespace crv::platform {

// Runs `body` and answers a zero result (false, null, 0) in place of any exception from it.
template <class Body>
std::invoke_result_t<Body> OrFailure(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception&) {
    return std::invoke_result_t<Body>();
  }
}

// The process's one `State`. It is never destroyed, so callers may still use the platform from
// their own static destructors.
template <class State>
State& Immortal() {
  static State* const state = new State();
  return *state;
}

}  // namespace crv::platform
