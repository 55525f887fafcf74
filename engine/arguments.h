// Argument checks at the top of the engine's operations: each refuses a bad argument with
// std::invalid_argument, naming the operation and the argument, before anything has changed.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace verlet2d {

// For object references and callbacks, whose null the operation would otherwise reach only
// later, far from the call (in the next step, for what a world keeps).
template <class Reference>
void RequireNotNull(const Reference& argument, const char* operation, const char* name) {
  if (argument != nullptr)
    return;
  const char* what =
      std::is_pointer_v<Reference> ? " is a null function pointer" : " is the null object";
  throw std::invalid_argument(std::string(operation) + ": " + name + what);
}

}  // namespace verlet2d
