// The platform's object array: a fixed number of slots, each a reference to an object of any
// class. A slot outside the array is a programming error and fails loudly, with a message,
// rather than touching memory that is not the array's.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/object.h"

namespace platform {

class FixedObjectArray final : public Object {
 public:
  // n slots, each the null object; n <= 0 gives an empty array.
  explicit FixedObjectArray(std::int32_t n);

  std::int32_t Length() const { return static_cast<std::int32_t>(slots_.size()); }

  // Throws std::out_of_range for a slot outside 0 .. Length() - 1.
  const Ref<Object>& Get(std::int32_t slot) const { return slots_[Checked(slot)]; }
  void Set(std::int32_t slot, Ref<Object> object) { slots_[Checked(slot)] = std::move(object); }

  // A new array of n slots: slots 0 .. min(n, Length()) - 1 hold what this one holds, every
  // other slot the null object; n <= 0 gives an empty array.
  Ref<FixedObjectArray> CopyOfLength(std::int32_t n) const;

  // Makes array a copy of itself of length n, as CopyOfLength would. Storage that no one else
  // holds cannot tell the copy from itself, so it is resized in place instead, with a reserve
  // that grows geometrically: lengthening it by a few slots at a time then costs amortized
  // constant time per slot, and no reference is copied. An array that others hold stays as
  // they see it.
  static void Resize(Ref<FixedObjectArray>& array, std::int32_t n);

 private:
  // Inline, as the engine's step reads a slot per visit; the throw stays out of line.
  std::size_t Checked(std::int32_t slot) const {
    if (slot < 0 || slot >= Length()) [[unlikely]]
      ThrowOutOfRange(slot);
    return static_cast<std::size_t>(slot);
  }
  [[noreturn]] void ThrowOutOfRange(std::int32_t slot) const;

  std::vector<Ref<Object>> slots_;
};

}  // namespace platform
