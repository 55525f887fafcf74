// The object model the engine is written against, mapped onto the standard library:
// objects are shared (std::shared_ptr), the null object is the empty reference, and a
// downcast yields the null object when the object is not of the asked-for class.
#pragma once

#include <memory>

namespace platform {

// Root of every engine class. Virtual so that a downcast can inspect the dynamic type.
class Object {
 public:
  virtual ~Object() = default;
};

// A shared reference; an empty one is the null object.
template <class T>
using Ref = std::shared_ptr<T>;

// The object itself when it is a T (or derives from T), the null object otherwise,
// also for the null object.
template <class T, class From>
Ref<T> Downcast(const Ref<From>& object) {
  return std::dynamic_pointer_cast<T>(object);
}

}  // namespace platform
