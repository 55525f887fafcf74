// A step allocates one object, the integration's scratch vector, whatever the size of the
// world: counted by a global operator new that this binary puts in place of the standard one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>

#include "bench/cloth.h"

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

template <class Work>
Counts CountDuring(Work&& work) {
  allocations = releases = 0;
  counting = true;
  work();
  counting = false;
  return {allocations, releases};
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

}  // namespace
