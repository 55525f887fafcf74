// A creation that runs out of memory, in the growth of the world's array above all, leaves the
// world as it was. This binary puts in place of the standard global operator new one that can
// be told to refuse large requests, such as the grown storage of an array.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/world_snapshot.h"

namespace {

std::size_t refuse_from = 0;  // requests of at least this many bytes fail; 0: none do

}  // namespace

void* operator new(std::size_t size) {
  if (refuse_from != 0 && size >= refuse_from)
    throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}

// Not inlined: g++ would then see free() called on a pointer from operator new and warn of a
// mismatch, not knowing that the operator new above takes it from malloc().
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace verlet2d;
using testing_support::ExpectConsistent;
using testing_support::Snapshot;

// Larger than anything a creation makes for the member itself, smaller than an array's storage.
constexpr std::size_t kLarge = 1024;

class FailedAllocationTest : public testing_support::CreatedWorldTest {};

struct Creation {
  std::string what;
  Ref<Array> PhysicsWorld::*array;
  std::function<void(const Ref<PhysicsWorld>&)> create;
};

std::vector<Creation> Creations(const Ref<PhysicsWorld>& world) {
  const auto a = Verlet::Create(world, MakeVect(0, 0), MakeVect(0, 0), 1, 1, 0);
  const auto b = Verlet::Create(world, MakeVect(3, 4), MakeVect(0, 0), 1, 1, 0);
  return {{"particles", &PhysicsWorld::VerletArray,
           [](const Ref<PhysicsWorld>& w) {
             Verlet::Create(w, MakeVect(1, 2), MakeVect(0, 0), 1, 1, 0);
           }},
          {"constraints", &PhysicsWorld::ConstraintArray,
           [a, b](const Ref<PhysicsWorld>& w) { constraint::Create(w, a, b, 1, 0, -1); }}};
}

TEST_F(FailedAllocationTest, CreationThatRunsOutOfMemoryLeavesTheWorldAsItWas) {
  for (const auto& c : Creations(world)) {
    SCOPED_TRACE(c.what);
    // Adds until one runs out of memory: where that is depends on how the storage grows.
    bool ran_out = false;
    for (int made = 0; made < 1000 && !ran_out; ++made) {
      const auto before = Snapshot(*world);
      refuse_from = kLarge;
      try {
        c.create(world);
        refuse_from = 0;
      } catch (const std::bad_alloc&) {
        refuse_from = 0;
        ran_out = true;
        EXPECT_EQ(Snapshot(*world), before);
        ExpectConsistent(*world);
      }
    }
    ASSERT_TRUE(ran_out);
    EXPECT_NO_THROW(c.create(world)) << "with memory to grow, the same creation goes through";
    ExpectConsistent(*world);
  }
}

// The member is in the world's list when its array's growth fails, and must leave it again,
// also when the list cannot get the memory to index its entries for the removal.
TEST_F(FailedAllocationTest, CreationWhoseArrayCannotGrowLeavesTheListAsItWas) {
  for (const auto& c : Creations(world)) {
    SCOPED_TRACE(c.what);
    const Array& slots = *(world.get()->*c.array);
    while (slots.last + 2 <= slots.a->Length()) c.create(world);  // up to the add that grows it
    const auto before = Snapshot(*world);
    refuse_from = kLarge;
    EXPECT_THROW(c.create(world), std::bad_alloc);
    refuse_from = 0;
    EXPECT_EQ(Snapshot(*world), before);
    ExpectConsistent(*world);
  }
}

}  // namespace
