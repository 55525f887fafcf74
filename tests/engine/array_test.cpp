// The growable array: growth by exactly 100 slots in the add that fills the last slot,
// packed removal that moves the last element into the freed slot, and failure with a message
// for calls outside its limits.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/object_array.h"
#include "tests/support/case_name.h"
#include "tests/support/contents.h"

namespace {

using namespace verlet2d;
using testing_support::MakeObjects;
using testing_support::ObjectRefs;
using testing_support::Slots;

// Slots 0 .. last - 1 hold the elements, every later slot the null object; slot last exists.
void ExpectHolds(const Array& array, const ObjectRefs& elements, std::int32_t capacity) {
  const auto size = static_cast<std::int32_t>(elements.size());
  EXPECT_EQ(array.last, size);
  EXPECT_EQ(array.length(), size - 1);
  ASSERT_EQ(array.a->Length(), capacity);
  ObjectRefs expected = elements;
  expected.resize(capacity);
  EXPECT_EQ(Slots(*array.a), expected);
  ASSERT_GT(capacity, size) << "slot last must exist";
}

struct Growth {
  std::string what;
  std::int32_t count;  // for Array::Create; kConstructorOnly: the parameterless constructor
  // After the add that brings the number of elements to `adds`: its result and the capacity.
  struct Checkpoint {
    int adds;
    std::int32_t result, capacity;
  };
  std::vector<Checkpoint> checkpoints;

  friend void PrintTo(const Growth& g, std::ostream* os) { *os << g.what; }
};
constexpr std::int32_t kConstructorOnly = std::numeric_limits<std::int32_t>::min();

class ArrayGrowthTest : public ::testing::TestWithParam<Growth> {};

TEST_P(ArrayGrowthTest, GrowsByOneHundredInTheAddThatFillsTheLastSlot) {
  const Growth& g = GetParam();
  const Ref<Array> array =
      g.count == kConstructorOnly ? std::make_shared<Array>() : Array::Create(g.count);
  ObjectRefs added;
  std::int32_t capacity = array->a->Length();
  ExpectHolds(*array, added, capacity);
  std::int32_t result = -1;
  for (const auto& checkpoint : g.checkpoints) {
    while (static_cast<int>(added.size()) < checkpoint.adds) {
      const Ref<platform::Object> element = std::make_shared<platform::Object>();
      result = array->add(element);
      added.push_back(element);
      ASSERT_EQ(result, static_cast<std::int32_t>(added.size()) - 1);
      if (static_cast<int>(added.size()) < checkpoint.adds) {
        ASSERT_EQ(array->a->Length(), capacity) << "grew early, at add " << added.size();
        ASSERT_EQ(array->Getbyindex(array->last), nullptr);
      }
    }
    SCOPED_TRACE("after add " + std::to_string(checkpoint.adds));
    EXPECT_EQ(result, checkpoint.result);
    capacity = checkpoint.capacity;
    ExpectHolds(*array, added, capacity);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ArrayGrowthTest,
    ::testing::Values(
        Growth{"create with 100",
               100,
               {{1, 0, 100}, {99, 98, 100}, {100, 99, 200}, {101, 100, 200}, {200, 199, 300}}},
        Growth{"constructor only", kConstructorOnly, {{9, 8, 10}, {10, 9, 110}, {110, 109, 210}}},
        Growth{"create with 1", 1, {{1, 0, 101}, {100, 99, 101}, {101, 100, 201}}},
        Growth{"create with 2", 2, {{1, 0, 2}, {2, 1, 102}}}),
    testing_support::NameFromWhat());

TEST(ArrayTest, CreateWithNoSlotsGivesAnEmptyArray) {
  for (std::int32_t count : {0, -1, -100, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE("count " + std::to_string(count));
    const Ref<Array> array = Array::Create(count);
    EXPECT_EQ(array->last, 0);
    EXPECT_EQ(array->length(), -1);
    EXPECT_EQ(array->a->Length(), 0);
  }
}

TEST(ArrayTest, StoresTheNullObjectAndRepeatedObjectsAsElements) {
  const Ref<Array> array = Array::Create(100);
  const Ref<platform::Object> element = std::make_shared<platform::Object>();
  EXPECT_EQ(array->add(element), 0);
  EXPECT_EQ(array->add(nullptr), 1);
  EXPECT_EQ(array->add(element), 2);
  ExpectHolds(*array, {element, nullptr, element}, 100);
  EXPECT_EQ(array->Getbyindex(99), nullptr) << "a slot past last holds the null object";
}

// A removal sequence: the slot removed, the element that remove returns (an index into the
// elements added, or -1 for the null object) and what the array then holds.
struct Removal {
  std::int32_t slot;
  int returned;
  std::vector<int> holds;
};
struct RemovalCase {
  std::string what;
  int added;
  std::vector<Removal> removals;

  friend void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.what; }
};

class ArrayRemovalTest : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(ArrayRemovalTest, MovesTheLastElementIntoTheFreedSlot) {
  const RemovalCase& c = GetParam();
  const Ref<Array> array = Array::Create(100);
  const ObjectRefs e = MakeObjects(c.added);
  for (const auto& element : e) array->add(element);

  for (const auto& removal : c.removals) {
    SCOPED_TRACE("remove slot " + std::to_string(removal.slot));
    const Ref<platform::Object> returned = array->remove(removal.slot);
    EXPECT_EQ(returned, removal.returned < 0 ? nullptr : e[removal.returned]);
    ObjectRefs holds;
    for (int i : removal.holds) holds.push_back(e[i]);
    ExpectHolds(*array, holds, 100);
  }
  // The next add takes slot last, the slot most recently freed at the end.
  const std::int32_t next = array->last;
  EXPECT_EQ(array->add(e[0]), next);
  EXPECT_EQ(array->Getbyindex(next), e[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ArrayRemovalTest,
    ::testing::Values(
        RemovalCase{"middle then last then first of four",
                    4,
                    {{1, 3, {0, 3, 2}}, {2, -1, {0, 3}}, {0, 3, {3}}, {0, -1, {}}}},
        RemovalCase{
            "first slot again and again of five",
            5,
            {{0, 4, {4, 1, 2, 3}}, {0, 3, {3, 1, 2}}, {0, 2, {2, 1}}, {0, 1, {1}}, {0, -1, {}}}},
        RemovalCase{"the only element", 1, {{0, -1, {}}}}),
    testing_support::NameFromWhat());

TEST(ArrayTest, LengthIsAddsMinusRemovalsMinusOne) {
  const Ref<Array> array = Array::Create(100);
  const ObjectRefs e = MakeObjects(150);  // crosses a growth
  for (int k = 0; k < 150; ++k) {
    array->add(e[k]);
    EXPECT_EQ(array->length(), k);
  }
  for (int r = 1; r <= 150; ++r) {
    array->remove((r * 7) % array->last);
    EXPECT_EQ(array->length(), 150 - r - 1);
  }
  EXPECT_EQ(array->a->Length(), 200) << "removals never shrink the capacity";
}

TEST(ArrayTest, AddToAnArrayWithNoSlotFailsWithAMessage) {
  const Ref<Array> array = Array::Create(0);
  EXPECT_THROW(array->add(std::make_shared<platform::Object>()), std::out_of_range);
  EXPECT_EQ(array->last, 0);
}

TEST(ArrayTest, GetbyindexOutsideTheStorageFailsWithAMessage) {
  const Ref<Array> array = Array::Create(100);
  array->add(std::make_shared<platform::Object>());
  EXPECT_THROW(array->Getbyindex(-1), std::out_of_range);
  EXPECT_THROW(array->Getbyindex(100), std::out_of_range);
}

// An element whose release adds to the array that held it.
struct AddsOnRelease : platform::Object {
  Array* array;
  Ref<platform::Object> marker;
  AddsOnRelease(Array* a, Ref<platform::Object> m) : array(a), marker(std::move(m)) {}
  ~AddsOnRelease() override { array->add(marker); }
};

// The removed element is let go only once the array is consistent, so that what its release
// adds lands in the first free slot and nothing is lost or doubled.
TEST(ArrayTest, ReleaseOfTheRemovedElementMayAddToTheArray) {
  struct Case {
    std::string what;
    std::int32_t removed;    // of three elements, this one releasing
    std::vector<int> holds;  // then, by element; 3 is the marker
  };
  const Case cases[] = {{"from the middle", 1, {0, 2, 3}}, {"from the end", 2, {0, 1, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ref<Array> array = Array::Create(100);
    ObjectRefs e = MakeObjects(4);
    const std::weak_ptr<platform::Object> releasing = e[c.removed] =
        std::make_shared<AddsOnRelease>(array.get(), e[3]);
    for (int i = 0; i < 3; ++i) array->add(e[i]);
    e[c.removed].reset();  // the array holds the last reference

    const Ref<platform::Object> returned = array->remove(c.removed);
    EXPECT_TRUE(releasing.expired());
    EXPECT_EQ(returned, c.removed == 2 ? nullptr : e[2]);
    ObjectRefs holds;
    for (int i : c.holds) holds.push_back(e[i]);
    ExpectHolds(*array, holds, 100);
  }
}

TEST(ArrayTest, WalkHoldsTheArrayAndRefusesRemovalUntilEveryWalkIsOver) {
  const ObjectRefs e = MakeObjects(4);
  Ref<Array> array = Array::Create(100);
  for (int i = 0; i < 3; ++i) array->add(e[i]);
  const std::weak_ptr<Array> held = array;
  {
    const Array::Walk outer(array);
    array.reset();
    ASSERT_FALSE(held.expired()) << "the walk holds the array";
    Array& walked = *held.lock();
    {
      const Array::Walk inner(held.lock());
      EXPECT_THROW(walked.remove(0), std::logic_error);
    }
    EXPECT_TRUE(walked.walked()) << "the outer walk still runs";
    EXPECT_THROW(walked.remove(2), std::logic_error);
    ExpectHolds(walked, {e[0], e[1], e[2]}, 100);
    EXPECT_EQ(walked.add(e[3]), 3) << "adding stays allowed";
  }
  EXPECT_TRUE(held.expired()) << "released with the last walk";

  const Ref<Array> unwalked = Array::Create(100);
  unwalked->add(e[0]);
  { const Array::Walk done(unwalked); }
  EXPECT_FALSE(unwalked->walked());
  EXPECT_EQ(unwalked->remove(0), nullptr);
}

TEST(ArrayTest, RemoveOutsideTheUsedSlotsFailsWithAMessageAndChangesNothing) {
  const ObjectRefs e = MakeObjects(3);
  for (std::int32_t slot : {3, 50, -1}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const Ref<Array> array = Array::Create(100);
    for (const auto& element : e) array->add(element);
    EXPECT_THROW(array->remove(slot), std::out_of_range);
    ExpectHolds(*array, e, 100);
  }
  EXPECT_THROW(Array::Create(100)->remove(0), std::out_of_range) << "an empty array";
}

}  // namespace
