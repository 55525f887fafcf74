// World creation: a world ready to step, entered in WorldList, with the relaxation and then
// the integration registered; and the release of a world that nothing holds any more.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/contents.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/recording_target.h"

namespace {

using namespace verlet2d;
using testing_support::Contents;
using testing_support::ObjectRefs;

// The world's eight list and array fields.
std::vector<platform::Object*> Holders(const PhysicsWorld& w) {
  // Raw pointers are enough for comparing identity and null, but they own nothing: the result is
  // usable only while the world still holds these objects.
  return {w.VerletList.get(),      w.VerletArray.get(), w.ConstraintList.get(),
          w.ConstraintArray.get(), w.ForceList.get(),   w.PhysicsBodies.get(),
          w.PropertiesInit.get(),  w.Properties.get()};
}

WorldCallback FuncOf(const Ref<platform::Object>& object) {
  // Reaches the plain function pointer inside a wrapper, so that a test can tell which callback is
  // registered. The object must be a FunctionPtr.
  return platform::Downcast<FunctionPtr>(object)->func;
}

class WorldCreationTest : public testing_support::EngineTest {};

TEST_F(WorldCreationTest, CreateGivesAReadyWorldWhateverTheThirdArgument) {
  // The worlds of earlier rounds stay in WorldList, so each round checks a new world beside those
  // already there.
  for (std::int32_t third : {1, 0, -7, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE("third argument " + std::to_string(third));
    // FunctionPtrList is shared by all worlds and gains two wrappers per world, so this count
    // marks where the new world's pair begins: 0, 2, 4 and 6 over the four rounds.
    const std::size_t wrappers_before = FunctionPtrList->Count();
    const auto world = PhysicsWorld::Create(800.0f, 600.0f, third);

    EXPECT_EQ(world->Width, 800.0f);
    EXPECT_EQ(world->Height, 600.0f);
    EXPECT_EQ(world->CONSTRAINT_ITERATIONS, 10);
    EXPECT_EQ(world->gravityx, 0.0f);
    EXPECT_EQ(world->gravityy, 0.0f);
    for (const Array* array : {world->VerletArray.get(), world->ConstraintArray.get()}) {
      EXPECT_EQ(array->last, 0);
      // The storage starts with 100 slots, each holding the null object, although last says that
      // none is in use.
      EXPECT_EQ(testing_support::Slots(*array->a), ObjectRefs(100));
    }
    for (ObjectList* list :
         {world->VerletList.get(), world->ConstraintList.get(), world->ForceList.get(),
          world->PhysicsBodies.get(), world->PropertiesInit.get()}) {
      EXPECT_EQ(list->Count(), 0u);
    }
    const auto holders = Holders(*world);
    // The set drops repeated pointers, so a size of 8 shows that no two fields share an object. A
    // single null field would still count as one distinct value, which is why nulls are counted
    // separately.
    EXPECT_EQ(std::set(holders.begin(), holders.end()).size(), 8u) << "eight distinct objects";
    EXPECT_EQ(std::count(holders.begin(), holders.end(), nullptr), 0);

    // The relaxation, then the integration: the two wrappers just added to FunctionPtrList.
    const ObjectRefs steps = Contents(*world->Properties);
    // An assertion that stops the test, since the lines after it index both entries.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(FuncOf(steps[0]), &constraint::Update);
    EXPECT_EQ(FuncOf(steps[1]), &Verlet::Update);
    const ObjectRefs all = Contents(*FunctionPtrList);
    ASSERT_EQ(all.size(), wrappers_before + 2);
    // References are compared here: the world's list and the global list must hold the same
    // wrapper objects, not two sets of equal ones.
    EXPECT_EQ((ObjectRefs{all[wrappers_before], all[wrappers_before + 1]}), steps);
    EXPECT_EQ(Contents(*WorldList).back(), world);
  }
}

TEST_F(WorldCreationTest, TwoWorldsAreListedInOrderAndShareNothing) {
  const auto first = PhysicsWorld::Create(800, 600, 1);
  const auto second = PhysicsWorld::Create(800, 600, 1);
  EXPECT_EQ(Contents(*WorldList), (ObjectRefs{first, second}));

  auto holders = Holders(*first);
  const auto more = Holders(*second);
  holders.insert(holders.end(), more.begin(), more.end());
  // Eight objects from each world, 16 in all; a list or array shared between the worlds would make
  // the set smaller.
  EXPECT_EQ(std::set(holders.begin(), holders.end()).size(), 16u);

  // The global list keeps creation order: the first world's relaxation and integration, then the
  // second world's.
  ObjectRefs expected = Contents(*first->Properties);
  const ObjectRefs second_steps = Contents(*second->Properties);
  expected.insert(expected.end(), second_steps.begin(), second_steps.end());
  EXPECT_EQ(Contents(*FunctionPtrList), expected);
}

TEST_F(WorldCreationTest, EachWorldCanLoseItsOwnStandardCallbacks) {
  const auto first = PhysicsWorld::Create(800, 600, 1);
  const auto second = PhysicsWorld::Create(800, 600, 1);
  const ObjectRefs first_steps = Contents(*first->Properties);

  // Both worlds register the same function, and removal is by function, not by wrapper. Only the
  // second world's own list may lose its entry.
  second->RemoveProperty(&constraint::Update);
  second->RemoveProperty(&Verlet::Update);
  EXPECT_EQ(Contents(*second->Properties), ObjectRefs{});
  EXPECT_EQ(Contents(*first->Properties), first_steps);

  second->RemoveProperty(&constraint::Update);  // none left there: nothing changes
  second->AddProperty(&Verlet::Update);
  EXPECT_EQ(Contents(*first->Properties), first_steps);

  // The second world now integrates without relaxing: no lines, only discs.
  const auto p = Verlet::Create(second, MakeVect(0, 0), MakeVect(1, 1), 1, 1, 0);
  const auto q = Verlet::Create(second, MakeVect(10, 0), MakeVect(0, 0), 1, 1, 0);
  // This link is in the second world, but with the relaxation removed nothing visits it, so it is
  // neither drawn nor corrected.
  constraint::Create(second, p, q, 1, 0, 10);
  testing_support::RecordingTarget target;
  // p moves from (0, 0) to (1, 1) and its disc is drawn at (1 - 3, 1 - 3) = (-2, -2); q stays at
  // (10, 0) and gives (7, -3).
  second->Update();
  EXPECT_EQ(target.calls,
            (std::vector{testing_support::Oval(-2, -2, 6, 6), testing_support::Oval(7, -3, 6, 6)}));
}

TEST_F(WorldCreationTest, SizeIsStoredUnchangedAndBoundsNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, float> sizes[] = {{0, 0}, {-0.0f, -600}, {-800, inf}, {std::nanf(""), 1}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE("size " + std::to_string(width) + " x " + std::to_string(height));
    const auto world = PhysicsWorld::Create(width, height, 1);
    // Bits are compared because a NaN width is not equal to itself, and because -0.0 compares
    // equal to 0.0 and a lost sign would go unnoticed.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(world->Width), std::bit_cast<std::uint32_t>(width));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(world->Height), std::bit_cast<std::uint32_t>(height));
    const auto particle = Verlet::Create(world, MakeVect(10, 10), MakeVect(-20, 3), 1, 1, 0);
    world->Update();
    // 10 - 20 = -10 lies outside even an ordinary world, and the particle is neither clamped nor
    // bounced there, whatever the size.
    EXPECT_EQ(particle->pos->x, -10.0f);
    EXPECT_EQ(particle->pos->y, 13.0f);
  }
}

TEST_F(WorldCreationTest, StepOfAnEmptyWorldDrawsAndChangesNothing) {
  const auto world = PhysicsWorld::Create(800, 600, 1);
  // Taken before the step, to show that neither Update nor Init alters the registered callbacks.
  const ObjectRefs steps = Contents(*world->Properties);
  testing_support::RecordingTarget target;
  EXPECT_EQ(world->Update(), 0);
  EXPECT_EQ(world->Init(), 0);
  EXPECT_TRUE(target.calls.empty());
  EXPECT_EQ(world->VerletArray->last, 0);
  EXPECT_EQ(world->ConstraintArray->last, 0);
  EXPECT_EQ(Contents(*world->Properties), steps);
}

TEST_F(WorldCreationTest, WorldThatNothingHoldsIsReleasedWithItsMembers) {
  // Weak references, declared outside the block, watch the objects without keeping them alive.
  std::weak_ptr<PhysicsWorld> world_left;
  std::weak_ptr<Verlet> particle_left;
  std::weak_ptr<constraint> constraint_left;
  std::weak_ptr<Vect> position_left;
  {
    const auto world = PhysicsWorld::Create(800, 600, 1);
    const auto p1 = Verlet::Create(world, MakeVect(0, 0), MakeVect(1, 0), 1, 1, 0);
    const auto p2 = Verlet::Create(world, MakeVect(50, 0), MakeVect(0, 0), 1, 1, 0);
    const auto p3 = Verlet::Create(world, MakeVect(0, 50), MakeVect(0, 0), 1, 1, 0);
    constraint::Create(world, p1, p2, 20, 0, -1);
    constraint::Create(world, p2, p3, 1, 5, -1);
    const auto c = constraint::Create(world, p3, p1, 1, 0, 30);
    world->Update();
    // From here on p3 is out of the world's particle list and array, so once the block ends only
    // its constraints keep it. Its release therefore depends on theirs.
    p3->remove();  // a removed particle that constraints still link
    world_left = world;
    particle_left = p3;
    constraint_left = c;
    // The position is watched as well, since a particle holds it as a separate object.
    position_left = p1->pos;
  }
  EXPECT_FALSE(world_left.expired()) << "WorldList holds the world";
  // Drops the last reference to the world. If members referred back to it strongly, the cycle
  // would keep everything alive and the checks below would fail.
  WorldList.reset();
  EXPECT_TRUE(world_left.expired());
  EXPECT_TRUE(particle_left.expired());
  EXPECT_TRUE(constraint_left.expired());
  EXPECT_TRUE(position_left.expired());
}

TEST_F(WorldCreationTest, WalkOfWorldListSurvivesItsReset) {
  // Each reference returned by Create is gone once this declaration ends, which leaves WorldList
  // as the only holder of the two worlds.
  const std::weak_ptr<PhysicsWorld> worlds[] = {PhysicsWorld::Create(800, 600, 1),
                                                PhysicsWorld::Create(800, 600, 1)};
  int visits = 0;
  WorldList->ForEach([&](const Ref<platform::Object>& world) {
    ++visits;
    // The list is dropped during the first visit. The walk must keep what it is going over alive
    // until it has visited the second world, and then let go, so that both worlds have expired by
    // the check below.
    if (world == worlds[0].lock())
      WorldList.reset();
  });
  EXPECT_EQ(visits, 2);
  EXPECT_TRUE(worlds[0].expired() && worlds[1].expired());
}

TEST_F(WorldCreationTest, MembersThatOutliveTheirWorldStaySound) {
  Ref<Verlet> particle;
  Ref<constraint> link;
  {
    // The world is local to this block, while the particle and the constraint are kept outside it.
    // After the block, WorldList is what still holds the world.
    const auto world = PhysicsWorld::Create(800, 600, 1);
    particle = Verlet::Create(world, MakeVect(0, 0), MakeVect(1, 0), 1, 1, 0);
    // One particle serves as both ends, so the link needs no second particle to outlive the world.
    link = constraint::Create(world, particle, particle, 1, 0, -1);
  }
  WorldList.reset();
  EXPECT_TRUE(particle->pworld.expired()) << "the back reference does not keep the world";
  EXPECT_EQ(link->v1, particle) << "a constraint keeps its particles";
  // The world is already gone, so both removals must manage without it and still return 0.
  EXPECT_EQ(link->remove(), 0);
  EXPECT_EQ(particle->remove(), 0);
  // Moving works on the particle's own vectors, so it still takes effect without a world: x goes
  // from 0 to 2.
  EXPECT_EQ(particle->Move(2, 3), 0);
  EXPECT_EQ(particle->pos->x, 2.0f);
}

}  // namespace
