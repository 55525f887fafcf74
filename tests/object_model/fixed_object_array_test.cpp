// The platform's fixed-length object array: new slots hold the null object, a copy of a given
// length keeps the slots both share, and a slot outside the array fails with a message.
#include "platform/fixed_object_array.h"

#include <gtest/gtest.h>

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

TEST(FixedObjectArrayTest, CopyOfLengthKeepsTheSharedSlotsAndNullsTheRest) {
  struct Case {
    std::int32_t old_length, new_length;
  };
  const Case cases[] = {{4, 6}, {4, 4}, {4, 2}, {4, 0}, {4, -3}, {0, 3}, {0, 0}, {10, 110}};
  for (const auto& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.old_length) + " to " + std::to_string(c.new_length));
    FixedObjectArray old(c.old_length);
    const ObjectRefs elements = MakeObjects(c.old_length);
    for (std::int32_t i = 0; i < c.old_length; ++i) old.Set(i, elements[i]);

    const Ref<FixedObjectArray> copy = old.CopyOfLength(c.new_length);
    ObjectRefs expected(std::max(c.new_length, 0));
    for (std::int32_t i = 0; i < std::min(c.old_length, c.new_length); ++i)
      expected[i] = elements[i];
    EXPECT_EQ(Slots(*copy), expected);

    // A copy is an array of its own.
    if (copy->Length() > 0)
      copy->Set(0, nullptr);
    EXPECT_EQ(Slots(old), elements);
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
