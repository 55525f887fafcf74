// The stand-by function of a callback slot that was never set: calling it raises the
// platform's null-function error.
#pragma once

#include <stdexcept>

namespace platform {

class NullFunctionError : public std::runtime_error {
 public:
  NullFunctionError() : std::runtime_error("Attempt to call uninitialized function pointer") {}
};

template <class Result, class... Args>
Result NullFunction(Args...) {
  throw NullFunctionError();
}

}  // namespace platform
