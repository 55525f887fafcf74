/*
 * Slot storage whose requested lengths are clamped at zero and whose resizing either reuses or
 * replaces the vector.
 */
#include "platform/fixed_object_array.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

FixedObjectArray::FixedObjectArray(std::int32_t n)
    : slots_(static_cast<std::size_t>(std::max(n, 0))) {}

Ref<FixedObjectArray> FixedObjectArray::CopyOfLength(std::int32_t n) const {
  auto copy = std::make_shared<FixedObjectArray>(n);
  // Growing 100 slots to 200 copies 100; a negative n copies none.
  const std::int32_t kept = std::min(n, Length());
  std::copy_n(slots_.begin(), std::max(kept, 0), copy->slots_.begin());
  return copy;
}

void FixedObjectArray::Resize(Ref<FixedObjectArray>& array, std::int32_t n) {
  // A walk's pass holds a second reference, so growth then swaps in a copy and leaves the slots
  // being read in place.
  if (array.use_count() == 1)
    array->slots_.resize(static_cast<std::size_t>(std::max(n, 0)));
  else
    array = array->CopyOfLength(n);
}

void FixedObjectArray::ThrowOutOfRange(std::int32_t slot) const {
  throw std::out_of_range("object array: slot " + std::to_string(slot) + " is outside 0.." +
                          std::to_string(Length() - 1));
}

}  // namespace platform
