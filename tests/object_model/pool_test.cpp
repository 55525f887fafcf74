// Pooled objects: shared like any other, each in a block of its own across the arena's chunks,
// a released block handed out again instead of new memory, and under AddressSanitizer plain
// allocations whose use after release is caught.
#include "platform/pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::MakePooled;
using platform::Ref;

struct Numbered final : platform::Object {
  static inline int alive = 0;
  std::int64_t number = 0;
  Numbered() { ++alive; }
  ~Numbered() override { --alive; }
};

TEST(PoolTest, ObjectsAreSharedAndReleasedWithTheirLastReference) {
  std::weak_ptr<Numbered> watcher;
  {
    const Ref<Numbered> object = MakePooled<Numbered>();
    const Ref<platform::Object> other_holder = object;
    watcher = object;
    EXPECT_EQ(object.use_count(), 2);
    EXPECT_EQ(platform::Downcast<Numbered>(other_holder), object);
  }
  EXPECT_TRUE(watcher.expired());
  EXPECT_EQ(Numbered::alive, 0);
}

// Enough objects to fill several chunks: none may share memory with another.
TEST(PoolTest, EveryObjectKeepsItsOwnBlockAcrossChunks) {
  constexpr std::int64_t kCount = 100000;
  std::vector<Ref<Numbered>> objects;
  for (std::int64_t i = 0; i < kCount; ++i) {
    objects.push_back(MakePooled<Numbered>());
    objects.back()->number = i;
  }
  for (std::int64_t i = 0; i < kCount; ++i) ASSERT_EQ(objects[i]->number, i);
  objects.clear();
  EXPECT_EQ(Numbered::alive, 0);
}

TEST(PoolTest, AReleasedBlockIsHandedOutAgain) {
  if (platform::kPlainAllocation)
    GTEST_SKIP() << "every object is a plain allocation under AddressSanitizer";
  Ref<Numbered> first = MakePooled<Numbered>();
  const void* block = first.get();
  const platform::ArenaTally before = platform::arena_tally;
  first.reset();
  const Ref<Numbered> second = MakePooled<Numbered>();
  EXPECT_EQ(second.get(), block);
  EXPECT_EQ(platform::arena_tally.taken - before.taken, 1);
  EXPECT_EQ(platform::arena_tally.given_back - before.given_back, 1);
}

TEST(PoolDeathTest, AddressSanitizerSeesAUseAfterRelease) {
  if (!platform::kPlainAllocation)
    GTEST_SKIP() << "only a build under AddressSanitizer checks its uses";
  const auto use_after_release = [] {
    Numbered* released = nullptr;
    {
      const Ref<Numbered> object = MakePooled<Numbered>();
      released = object.get();
    }
    volatile std::int64_t number = released->number;
    static_cast<void>(number);
  };
  EXPECT_DEATH(use_after_release(), "heap-use-after-free");
}

}  // namespace
