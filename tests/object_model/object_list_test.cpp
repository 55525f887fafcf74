// The ordered object list: append, removal of the first entry holding that very object, and
// walks over the live list that stay sound whatever the visited code does to the list.
#include "platform/object_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/contents.h"

namespace {

using platform::Object;
using platform::ObjectList;
using platform::Ref;
using testing_support::Contents;
using testing_support::MakeObjects;
using testing_support::ObjectRefs;

void AppendAll(ObjectList& list, const ObjectRefs& objects) {
  for (const auto& object : objects) list.Append(object);
}

// An object whose release appends to the list that held it.
struct AppendsOnRelease : Object {
  ObjectList* list;
  Ref<Object> marker;
  AppendsOnRelease(ObjectList* l, Ref<Object> m) : list(l), marker(std::move(m)) {}
  ~AppendsOnRelease() override { list->Append(marker); }
};

TEST(ObjectListTest, AppendKeepsOrderAndCountsNullAndRepeats) {
  const ObjectRefs o = MakeObjects(2);
  ObjectList list;
  AppendAll(list, {o[0], nullptr, o[1], o[0]});
  EXPECT_EQ(list.Count(), 4u);
  EXPECT_EQ(Contents(list), (ObjectRefs{o[0], nullptr, o[1], o[0]}));
}

TEST(ObjectListTest, RemoveTakesOutOnlyTheFirstEntryHoldingThatVeryObject) {
  const ObjectRefs o = MakeObjects(3);
  const Ref<Object> stranger = std::make_shared<Object>();
  struct Case {
    std::string what;
    Ref<Object> removed;
    ObjectRefs expected;
  };
  const Case cases[] = {
      {"repeated object: first entry only", o[0], {o[1], nullptr, o[2], o[0]}},
      {"object the list does not hold", stranger, {o[0], o[1], nullptr, o[2], o[0]}},
      {"null object: the null entry", nullptr, {o[0], o[1], o[2], o[0]}},
  };
  for (const auto& c : cases) {
    ObjectList list;
    AppendAll(list, {o[0], o[1], nullptr, o[2], o[0]});
    list.Remove(c.removed);
    EXPECT_EQ(Contents(list), c.expected) << c.what;
    EXPECT_EQ(list.Count(), c.expected.size()) << c.what;
  }
}

TEST(ObjectListTest, RemovingNullOrAbsentObjectFromListWithoutThemChangesNothing) {
  const ObjectRefs o = MakeObjects(2);
  ObjectList list;
  AppendAll(list, o);
  list.Remove(nullptr);
  list.Remove(std::make_shared<Object>());
  EXPECT_EQ(Contents(list), o);

  ObjectList empty;
  empty.Remove(o[0]);
  empty.Remove(nullptr);
  EXPECT_EQ(empty.Count(), 0u);
}

// Each removal of a repeated object takes its first live entry, wherever it stands, and keeps
// the order of the rest; an object appended again after its entries went stands at the end.
TEST(ObjectListTest, RepeatedRemovalsTakeTheFirstLiveEntryEachTime) {
  const ObjectRefs o = MakeObjects(3);
  ObjectList list;
  AppendAll(list, {o[0], o[1], o[0], nullptr, o[2], o[0], nullptr});
  list.Remove(o[0]);
  EXPECT_EQ(Contents(list), (ObjectRefs{o[1], o[0], nullptr, o[2], o[0], nullptr}));
  list.Remove(o[0]);
  EXPECT_EQ(Contents(list), (ObjectRefs{o[1], nullptr, o[2], o[0], nullptr}));
  list.Remove(nullptr);
  list.Remove(o[2]);
  EXPECT_EQ(Contents(list), (ObjectRefs{o[1], o[0], nullptr}));
  list.Remove(o[0]);
  list.Remove(o[0]);  // none left: nothing happens
  list.Append(o[0]);
  EXPECT_EQ(Contents(list), (ObjectRefs{o[1], nullptr, o[0]}));
  EXPECT_EQ(list.Count(), 3u);
}

// An entry removed during a walk is only marked until the walk ends; a second removal of the
// same object during that walk must pass it by and take the next entry holding the object.
TEST(ObjectListTest, SecondRemovalDuringAWalkTakesTheNextRepeat) {
  const ObjectRefs o = MakeObjects(2);
  ObjectList list;
  AppendAll(list, {o[0], o[1], o[0], o[1], o[0]});
  ObjectRefs visited;
  list.ForEach([&](const Ref<Object>& object) {
    visited.push_back(object);
    if (visited.size() == 2) {
      list.Remove(o[0]);  // the first entry, already visited
      list.Remove(o[0]);  // the third, not reached yet
      EXPECT_EQ(list.Count(), 3u);
    }
  });
  EXPECT_EQ(visited, (ObjectRefs{o[0], o[1], o[1], o[0]}));
  EXPECT_EQ(Contents(list), (ObjectRefs{o[1], o[1], o[0]}));
}

// Long random runs of appends and removals, repeats and the null object among them, against a
// plain vector from which each removal erases the first equal element: the index must agree
// with the list through its growth and through every removal that moves its slots about.
TEST(ObjectListTest, AgreesWithAFirstMatchScanThroughLongRandomRuns) {
  const ObjectRefs pool = [] {
    ObjectRefs objects = MakeObjects(300);
    objects.push_back(nullptr);
    return objects;
  }();
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    ObjectList list;
    ObjectRefs model;
    for (int step = 0; step < 20000; ++step) {
      const Ref<Object>& object = pool[pick(random)];
      if (random() % 5 < 3) {
        list.Append(object);
        model.push_back(object);
      } else {
        list.Remove(object);
        const auto first = std::find(model.begin(), model.end(), object);
        if (first != model.end())
          model.erase(first);
      }
    }
    EXPECT_EQ(Contents(list), model);
    EXPECT_EQ(list.Count(), model.size());
    for (const auto& object : ObjectRefs(model)) list.Remove(object);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(Contents(list).empty());
  }
}

// At the last entry the walk has nothing left to step to, yet it must still reach what that
// visit appends, also when the visit first removes the entry it stands on.
TEST(ObjectListTest, WalkReachesWhatTheVisitOfTheLastEntryAppends) {
  for (bool remove_visited : {false, true}) {
    SCOPED_TRACE(remove_visited ? "visited entry removed first" : "visited entry kept");
    const ObjectRefs o = MakeObjects(3);
    ObjectList list;
    AppendAll(list, {o[0], o[1]});
    ObjectRefs visited;
    list.ForEach([&](const Ref<Object>& object) {
      visited.push_back(object);
      if (object != o[1])
        return;
      if (remove_visited)
        list.Remove(o[1]);
      list.Append(o[2]);
    });
    EXPECT_EQ(visited, (ObjectRefs{o[0], o[1], o[2]}));
    EXPECT_EQ(Contents(list), remove_visited ? (ObjectRefs{o[0], o[2]}) : o);
  }
}

// What a visit of the third element (o[2] of o[0] .. o[4]) does to the list, what the walk
// then reaches, and what the list holds after it.
struct WalkCase {
  std::string what;
  std::function<void(ObjectList&, const ObjectRefs&)> at_third;
  std::vector<int> visited;  // indices into o; 5 is an extra object
  std::vector<int> after;

  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }
};

class ObjectListWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ObjectListWalkTest, WalkStaysSoundAndReachesLiveEntries) {
  const WalkCase& c = GetParam();
  const ObjectRefs o = MakeObjects(6);
  ObjectList list;
  for (int i = 0; i < 5; ++i) list.Append(o[i]);

  std::vector<Object*> visited;
  bool acted = false;
  list.ForEach([&](const Ref<Object>& object) {
    visited.push_back(object.get());
    if (!acted && object == o[2]) {
      acted = true;
      c.at_third(list, o);
    }
  });

  std::vector<Object*> expected_visited;
  for (int i : c.visited) expected_visited.push_back(o[i].get());
  EXPECT_EQ(visited, expected_visited) << c.what;
  ObjectRefs expected_after;
  for (int i : c.after) expected_after.push_back(o[i]);
  EXPECT_EQ(Contents(list), expected_after) << c.what;
  EXPECT_EQ(list.Count(), expected_after.size()) << c.what;
}

std::function<void(ObjectList&, const ObjectRefs&)> Removing(std::vector<int> which) {
  return [which](ObjectList& list, const ObjectRefs& o) {
    for (int i : which) list.Remove(o[i]);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectListWalkTest,
    ::testing::Values(
        WalkCase{"remove the visited element", Removing({2}), {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
        WalkCase{"remove the next element", Removing({3}), {0, 1, 2, 4}, {0, 1, 2, 4}},
        WalkCase{"remove an element already visited", Removing({0}), {0, 1, 2, 3, 4}, {1, 2, 3, 4}},
        WalkCase{"remove the last element", Removing({4}), {0, 1, 2, 3}, {0, 1, 2, 3}},
        WalkCase{"remove every element", Removing({4, 0, 3, 2, 1}), {0, 1, 2}, {}},
        WalkCase{"append during the walk",
                 [](ObjectList& list, const ObjectRefs& o) { list.Append(o[5]); },
                 {0, 1, 2, 3, 4, 5},
                 {0, 1, 2, 3, 4, 5}},
        WalkCase{"remove the visited element and append it again",
                 [](ObjectList& list, const ObjectRefs& o) {
                   list.Remove(o[2]);
                   list.Append(o[2]);
                 },
                 {0, 1, 2, 3, 4, 2},
                 {0, 1, 3, 4, 2}},
        WalkCase{"remove the next element and append it again",
                 [](ObjectList& list, const ObjectRefs& o) {
                   list.Remove(o[3]);
                   list.Append(o[3]);
                 },
                 {0, 1, 2, 4, 3},
                 {0, 1, 2, 4, 3}}),
    testing_support::NameFromWhat());

// A visit may drop the last reference to the list it is walked from (resetting WorldList
// during a walk of WorldList, say): the walk finishes over the list, which goes afterwards.
TEST(ObjectListTest, WalkOutlivesTheLastReferenceToItsList) {
  struct Case {
    std::string what;
    int at;  // the visit of this entry drops the reference
    bool remove_visited;
  };
  const Case cases[] = {
      {"at the first entry", 0, false},
      {"at the last entry", 2, false},
      {"after removing the visited entry", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ObjectRefs o = MakeObjects(3);
    auto list = std::make_shared<ObjectList>();
    for (const auto& object : o) list->Append(object);
    const std::weak_ptr<ObjectList> held = list;
    ObjectRefs visited;
    list->ForEach([&](const Ref<Object>& object) {
      visited.push_back(object);
      if (object != o[c.at])
        return;
      if (c.remove_visited)
        list->Remove(object);
      list.reset();
      EXPECT_FALSE(held.expired()) << "the walk holds its list";
    });
    EXPECT_EQ(visited, o);
    EXPECT_TRUE(held.expired());
  }
}

TEST(ObjectListTest, ElementsRemovedDuringAWalkAreReleasedOnceItEnds) {
  ObjectList list;  // the only owner of its elements
  for (int i = 0; i < 3; ++i) list.Append(std::make_shared<Object>());
  std::vector<std::weak_ptr<Object>> weak;
  for (const auto& object : Contents(list)) weak.push_back(object);

  list.ForEach([&](const Ref<Object>& object) {
    if (object == weak[0].lock()) {
      list.Remove(object);          // the visited element
      list.Remove(weak[1].lock());  // the one the walk goes to next
    }
  });
  EXPECT_TRUE(weak[0].expired());
  EXPECT_TRUE(weak[1].expired());
  EXPECT_EQ(Contents(list), (ObjectRefs{weak[2].lock()}));
}

TEST(ObjectListTest, NestedWalkRemovalsAreSeenByTheOuterWalk) {
  const ObjectRefs o = MakeObjects(5);
  ObjectList list;
  AppendAll(list, o);
  std::vector<Object*> outer, inner;
  list.ForEach([&](const Ref<Object>& object) {
    outer.push_back(object.get());
    if (object != o[1])
      return;
    list.ForEach([&](const Ref<Object>& nested) {
      inner.push_back(nested.get());
      if (nested == o[2]) {
        list.Remove(o[1]);  // the outer walk's current element
        list.Remove(o[3]);  // ahead of both walks
      }
    });
    EXPECT_EQ(list.Count(), 3u);
  });
  EXPECT_EQ(inner, (std::vector<Object*>{o[0].get(), o[1].get(), o[2].get(), o[4].get()}));
  EXPECT_EQ(outer, (std::vector<Object*>{o[0].get(), o[1].get(), o[2].get(), o[4].get()}));
  EXPECT_EQ(Contents(list), (ObjectRefs{o[0], o[2], o[4]}));
}

TEST(ObjectListTest, ExceptionFromVisitPassesThroughAndLeavesListConsistent) {
  const ObjectRefs o = MakeObjects(3);
  ObjectList list;
  AppendAll(list, o);
  EXPECT_THROW(list.ForEach([&](const Ref<Object>& object) {
    if (object == o[1]) {
      list.Remove(o[0]);
      throw std::runtime_error("stop");
    }
  }),
               std::runtime_error);
  EXPECT_EQ(Contents(list), (ObjectRefs{o[1], o[2]}));
  list.Remove(o[1]);  // no walk runs any more: taken out at once
  EXPECT_EQ(Contents(list), (ObjectRefs{o[2]}));
}

TEST(ObjectListTest, ReleaseOfARemovedEntryMayUseTheList) {
  const ObjectRefs markers = MakeObjects(2);
  ObjectList list;
  list.Append(std::make_shared<AppendsOnRelease>(&list, markers[0]));
  list.Append(std::make_shared<AppendsOnRelease>(&list, markers[1]));
  const std::weak_ptr<Object> walked = Contents(list)[1];

  list.ForEach([&](const Ref<Object>& object) {
    if (object == walked.lock())
      list.Remove(object);
  });
  EXPECT_TRUE(walked.expired());
  const std::weak_ptr<Object> unwalked = Contents(list)[0];
  Object* const only_in_the_list = unwalked.lock().get();
  list.Remove(only_in_the_list);  // outside any walk: released within Remove
  EXPECT_TRUE(unwalked.expired());
  EXPECT_EQ(Contents(list), (ObjectRefs{markers[1], markers[0]}));
  EXPECT_EQ(list.Count(), 2u);
}

}  // namespace
