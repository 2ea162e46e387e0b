// A callback parameter that costs no allocation. It borrows the callable, so never store one.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace crv {

template <class Signature>
class FunctionRef;

template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <class Callable>
  requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
           std::is_invocable_r_v<Result, Callable&, Args...>)
      // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): the constraint excludes copies.
      FunctionRef(Callable&& callable)
      : callable_((void*)std::addressof(callable)),
        invoke_(Invoke<std::remove_reference_t<Callable>>) {}

  Result operator()(Args... args) const { return invoke_(callable_, std::forward<Args>(args)...); }

 private:
  template <class Callable>
  static Result Invoke(void* callable, Args... args) {
    return static_cast<Result>((*(Callable*)callable)(std::forward<Args>(args)...));
  }

  void* callable_;
  Result (*invoke_)(void*, Args...);
};

}  // namespace crv
