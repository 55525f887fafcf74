// Checks at the top of the engine's operations, each made before anything has changed:
// a bad argument is refused with std::invalid_argument, and a field or program-wide list that
// is not set yet with std::logic_error, both naming the operation and what was missing.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/object.h"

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

// Out of line, as the step checks its arrays with it.
[[noreturn, gnu::cold, gnu::noinline]] inline void ThrowNotSet(const char* operation,
                                                               const char* name) {
  throw std::logic_error(std::string(operation) + ": " + name +
                         " is the null object; it must be set first");
}

// What field holds, for an operation that needs it set: a world made by its constructor alone
// has no lists or arrays, and WorldList and FunctionPtrList hold the null object until the
// program sets them.
template <class T>
T& Required(const platform::Ref<T>& field, const char* operation, const char* name) {
  if (field == nullptr) [[unlikely]]
    ThrowNotSet(operation, name);
  return *field;
}

}  // namespace verlet2d
