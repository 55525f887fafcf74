// What the engine allocates: a step makes one object, the integration's scratch vector, whatever
// the size of the world, and growing an Array allocates a number of times that grows with the
// logarithm of its length. Counted by a global operator new that this binary puts in place of
// the standard one, and by the arenas' tally of the objects that they hand out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>

#include "bench/cloth.h"
#include "engine/object_array.h"
#include "platform/pool.h"

namespace {

bool counting = false;
long allocations = 0;
long releases = 0;

void Release(void* p) {
  if (counting && p != nullptr)
    ++releases;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  if (counting)
    ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  Release(p);
}

void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}

namespace {

struct Counts {
  long allocations;
  long releases;
  bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& counts) {
  return out << counts.allocations << " allocations, " << counts.releases << " releases";
}

// Objects made and released through operator new or an arena.
template <class Work>
Counts CountDuring(Work&& work) {
  allocations = releases = 0;
  const platform::ArenaTally before = platform::arena_tally;
  counting = true;
  work();
  counting = false;
  return {allocations + (platform::arena_tally.taken - before.taken),
          releases + (platform::arena_tally.given_back - before.given_back)};
}

TEST(AllocationTest, EachStepOfTheHundredGridMakesAndReleasesOnlyTheScratchVector) {
  bench::ResetEngineLists();
  const auto world = bench::MakeCloth(100);
  bench::DiscardingTarget target;
  platform::SetDrawTarget(&target);
  for (int step = 1; step <= 3; ++step) {
    EXPECT_EQ(CountDuring([&] { world->Update(); }), (Counts{1, 1})) << "step " << step;
  }
  platform::SetDrawTarget(nullptr);
  verlet2d::WorldList.reset();
  verlet2d::FunctionPtrList.reset();
}

TEST(AllocationTest, GrowingAnArrayAllocatesLogarithmicallyOften) {
  constexpr int kAdds = 20000;  // 200 growths by 100 slots
  const auto array = verlet2d::Array::Create(100);
  const auto element = std::make_shared<platform::Object>();
  const Counts counts = CountDuring([&] {
    for (int i = 0; i < kAdds; ++i) array->add(element);
  });
  ASSERT_EQ(array->a->Length(), kAdds + 100);
  // A reserve that doubles reaches 20100 slots from 100 in 8 allocations.
  EXPECT_LE(counts.allocations, 10) << counts;
}

}  // namespace
