// Nothing thrown inside the library leaves an entry point: the entry point answers failure.
#pragma once

namespace crv {

template <class Result, class Body>
Result Guarded(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace crv
