#include "engine/object_array.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace verlet2d {

Ref<Array> Array::Create(std::int32_t count) {
  auto array = std::make_shared<Array>();
  array->a = array->a->CopyOfLength(count);
  return array;
}

std::int32_t Array::length() const {
  return last - 1;
}

std::int32_t Array::add(Ref<platform::Object> object) {
  a->Set(last, std::move(object));
  try {
    if (a->Length() < last + 2)
      platform::FixedObjectArray::Resize(a, a->Length() + kGrowth);
  } catch (...) {
    a->Set(last, nullptr);  // a failed growth keeps nothing of the add
    throw;
  }
  ++last;
  return last - 1;
}

Ref<platform::Object> Array::remove(std::int32_t slot) {
  if (walked())
    throw std::logic_error("Array::remove: a step is walking the array");
  // Outside the used slots the swap would leave an element past last: refuse it, loudly.
  if (slot < 0 || slot >= last) {
    throw std::out_of_range("Array::remove: slot " + std::to_string(slot) +
                            " is not in use (last is " + std::to_string(last) + ")");
  }
  // The removed element is let go only once the array is consistent again, as its release
  // may run code that uses the array.
  const Ref<platform::Object> removed = a->Get(slot);
  a->Set(slot, a->Get(last - 1));
  a->Set(last - 1, nullptr);
  --last;
  return a->Get(slot);
}

void ThrowNoMemberAt(const char* walk, std::int32_t slot, const char* kind) {
  throw std::logic_error(std::string(walk) + ": slot " + std::to_string(slot) +
                         ", below last, holds no " + kind);
}

void ThrowFieldNotSetAt(const char* walk, std::int32_t slot, const char* kind, const char* field) {
  throw std::logic_error(std::string(walk) + ": slot " + std::to_string(slot) + " holds a " + kind +
                         " whose " + field + " is the null object");
}

}  // namespace verlet2d
