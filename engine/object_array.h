// Array: the engine's growable, packed array of object references. The slot that add gives
// an element is its handle; remove keeps the elements packed by moving the last one into the
// freed slot and hands it back so that its owner can record the new slot.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <utility>

#include "platform/fixed_object_array.h"
#include "platform/object.h"

namespace verlet2d {

using platform::Ref;

class Array final : public platform::Object {
 public:
  // Storage; its length is the capacity. Slots 0 .. last - 1 hold the elements, packed, and
  // every later slot the null object, with at least one free slot after the elements.
  Ref<platform::FixedObjectArray> a = std::make_shared<platform::FixedObjectArray>(10);
  // Number of elements in use, which is also the next free slot.
  std::int32_t last = 0;

  // An empty Array of count slots (none for count <= 0: nothing may be added to that one).
  static Ref<Array> Create(std::int32_t count);

  // The slot of the last element in use (last - 1), -1 when empty.
  std::int32_t length() const;

  // Stores object at slot last and returns that slot. Grows the storage by 100 slots in the
  // add that fills its last slot.
  std::int32_t add(Ref<platform::Object> object);

  // The reference in slot; needs 0 <= slot < capacity.
  const Ref<platform::Object>& Getbyindex(std::int32_t slot) const { return a->Get(slot); }

  // Moves the last element into slot, clears the last slot and returns what slot now holds:
  // the moved element, or the null object when slot was the last in use.
  // Throws std::out_of_range unless 0 <= slot < last, and std::logic_error while walked.
  Ref<platform::Object> remove(std::int32_t slot);

  static constexpr std::int32_t kGrowth = 100;

  // A step's walk over the array: holds the array, so that replacing the world's field cannot
  // free it under the walk, and marks it walked for the walk's lifetime. Walks nest. Each pass
  // of the walk reads the storage that held the elements when it started, and holds it too, so
  // that replacing the array's storage cannot free the element a visit stands on.
  class Walk {
   public:
    explicit Walk(Ref<Array> array) : array_(std::move(array)) { ++array_->walks_; }
    ~Walk() { --array_->walks_; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Starts a pass over the elements in use now; returns their count.
    std::int32_t StartPass() {
      storage_ = array_->a;
      return array_->last;
    }
    // The storage that the current pass reads.
    const platform::FixedObjectArray& slots() const { return *storage_; }

   private:
    Ref<Array> array_;
    Ref<platform::FixedObjectArray> storage_;
  };

  // While a walk runs, a removal would empty a slot it is about to reach or free the element
  // it stands on; adding stays allowed, as a walk reads last for itself.
  bool walked() const { return walks_ > 0; }

 private:
  std::int32_t walks_ = 0;
};

// The element in slot as a T, or nullptr when it is not a T: the downcast of the slot's
// reference, but borrowed from the storage, so that a walk over it counts no references. An
// element of exactly class T, the usual case, costs a type comparison instead of a dynamic_cast.
template <class T>
inline T* ElementAs(const platform::FixedObjectArray& slots, std::int32_t slot) {
  platform::Object* element = slots.Get(slot).get();
  if (element != nullptr && &typeid(*element) == &typeid(T))
    return static_cast<T*>(element);
  return dynamic_cast<T*>(element);
}

[[noreturn]] void ThrowNoMemberAt(const char* walk, std::int32_t slot, const char* kind);

// The element in a slot below last, for a step's walk, which needs a member there: anything
// else (the null object too) is refused with std::logic_error naming the slot.
template <class T>
inline T& MemberAt(const platform::FixedObjectArray& slots, std::int32_t slot, const char* walk,
                   const char* kind) {
  T* member = ElementAs<T>(slots, slot);
  if (member == nullptr) [[unlikely]]
    ThrowNoMemberAt(walk, slot, kind);
  return *member;
}

// Refuses, naming the slot, a member that a walk found with a field it needs reset to the null
// object.
[[noreturn]] void ThrowFieldNotSetAt(const char* walk, std::int32_t slot, const char* kind,
                                     const char* field);

}  // namespace verlet2d
