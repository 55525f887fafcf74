// The platform's fixed-length object array: new slots hold the null object, a copy of a given
// length keeps the slots both share, a resize gives what that copy would without disturbing
// another holder, and a slot outside the array fails with a message.
#include "platform/fixed_object_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "tests/support/contents.h"

namespace {

using platform::FixedObjectArray;
using platform::Ref;
using testing_support::MakeObjects;
using testing_support::ObjectRefs;
using testing_support::Slots;

TEST(FixedObjectArrayTest, NewArrayHoldsTheNullObjectInEverySlot) {
  for (std::int32_t n : {0, 1, 10, -1, std::numeric_limits<std::int32_t>::min()}) {
    FixedObjectArray array(n);
    EXPECT_EQ(array.Length(), std::max(n, 0)) << "n = " << n;
    EXPECT_EQ(Slots(array), ObjectRefs(std::max(n, 0))) << "n = " << n;
  }
}

// From an array of old_length slots, each holding an element of its own, to new_length slots.
struct LengthChange {
  std::int32_t old_length, new_length;
};
constexpr LengthChange kLengthChanges[] = {{4, 6},  {4, 4}, {4, 2}, {4, 0},
                                           {4, -3}, {0, 3}, {0, 0}, {10, 110}};

std::string Describe(const LengthChange& c) {
  return "from " + std::to_string(c.old_length) + " to " + std::to_string(c.new_length);
}

Ref<FixedObjectArray> Filled(const ObjectRefs& elements) {
  auto array = std::make_shared<FixedObjectArray>(static_cast<std::int32_t>(elements.size()));
  for (std::size_t i = 0; i < elements.size(); ++i)
    array->Set(static_cast<std::int32_t>(i), elements[i]);
  return array;
}

// The old slots that the new length keeps, then the null object.
ObjectRefs Kept(const ObjectRefs& elements, std::int32_t new_length) {
  ObjectRefs kept(static_cast<std::size_t>(std::max(new_length, 0)));
  std::copy_n(elements.begin(), std::min(kept.size(), elements.size()), kept.begin());
  return kept;
}

TEST(FixedObjectArrayTest, CopyOfLengthKeepsTheSharedSlotsAndNullsTheRest) {
  for (const auto& c : kLengthChanges) {
    SCOPED_TRACE(Describe(c));
    const ObjectRefs elements = MakeObjects(c.old_length);
    const Ref<FixedObjectArray> old = Filled(elements);

    const Ref<FixedObjectArray> copy = old->CopyOfLength(c.new_length);
    EXPECT_EQ(Slots(*copy), Kept(elements, c.new_length));

    // A copy is an array of its own.
    if (copy->Length() > 0)
      copy->Set(0, nullptr);
    EXPECT_EQ(Slots(*old), elements);
  }
}

TEST(FixedObjectArrayTest, ResizeInPlaceOnlyWhenNoOneElseHoldsTheArray) {
  for (const auto& c : kLengthChanges) {
    for (const bool held_elsewhere : {false, true}) {
      SCOPED_TRACE(Describe(c) + (held_elsewhere ? ", held elsewhere" : ", held once"));
      const ObjectRefs elements = MakeObjects(c.old_length);
      Ref<FixedObjectArray> array = Filled(elements);
      const Ref<FixedObjectArray> other_holder = held_elsewhere ? array : nullptr;
      const FixedObjectArray* before = array.get();

      FixedObjectArray::Resize(array, c.new_length);
      EXPECT_EQ(Slots(*array), Kept(elements, c.new_length));
      if (held_elsewhere) {
        EXPECT_NE(array.get(), before) << "a copy, so that the other holder's array stays";
        EXPECT_EQ(Slots(*other_holder), elements);
      } else {
        EXPECT_EQ(array.get(), before) << "resized in place";
      }
    }
  }
}

TEST(FixedObjectArrayTest, SlotOutsideTheArrayFailsWithAMessageAndChangesNothing) {
  FixedObjectArray array(3);
  const ObjectRefs elements = MakeObjects(3);
  for (std::int32_t i = 0; i < 3; ++i) array.Set(i, elements[i]);
  for (std::int32_t slot : {-1, 3, 4, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_THROW(array.Get(slot), std::out_of_range);
    try {
      array.Set(slot, std::make_shared<platform::Object>());
      ADD_FAILURE() << "Set did not fail";
    } catch (const std::out_of_range& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(slot)), std::string::npos)
          << "the message names the slot: " << error.what();
    }
    EXPECT_EQ(Slots(array), elements);
  }
  EXPECT_THROW(FixedObjectArray(0).Get(0), std::out_of_range);
}

}  // namespace
