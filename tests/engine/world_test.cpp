// The world record and its step callbacks: registration in order, walks that pass over
// anything but wrappers, removal from the world's own list beside the program-wide lookup,
// and the null function reached by a walk.
#include <gtest/gtest.h>

#include <string>

#include "engine/function_ptr.h"
#include "engine/physics_world.h"
#include "engine/vect.h"
#include "tests/support/callback_log.h"
#include "tests/support/case_name.h"
#include "tests/support/contents.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace verlet2d;
using testing_support::CallbackLog;
using testing_support::Contents;
using testing_support::Logged;
using testing_support::ObjectRefs;

// Each constant is the address of its own instantiation of Logged, so comparing pointers tells the
// callbacks apart, and the letter is what CallbackLog::Names() shows after a run.
constexpr WorldCallback A = &Logged<'A'>;
constexpr WorldCallback B = &Logged<'B'>;
constexpr WorldCallback C = &Logged<'C'>;
constexpr WorldCallback F = &Logged<'F'>;
constexpr WorldCallback Nonzero = &Logged<'N', 7>;

// A world made by the constructor alone, with its two callback lists set to lists.
Ref<PhysicsWorld> BareWorld() {
  // The constructor leaves every list null, so a test that registers callbacks needs these two set
  // first. The remaining lists stay null.
  auto world = std::make_shared<PhysicsWorld>();
  world->Properties = std::make_shared<ObjectList>();
  world->PropertiesInit = std::make_shared<ObjectList>();
  return world;
}

// Maps the entries one for one to their functions, so positions match those in Contents(list). An
// entry that is no FunctionPtr, the null object included, yields nullptr.
std::vector<WorldCallback> Funcs(ObjectList& list) {
  std::vector<WorldCallback> funcs;
  for (const auto& object : Contents(list)) {
    auto wrapper = platform::Downcast<FunctionPtr>(object);
    funcs.push_back(wrapper ? wrapper->func : nullptr);
  }
  return funcs;
}

class WorldTest : public testing_support::EngineTest {
 protected:
  // The log is static and outlives a test, so it is emptied here; otherwise calls from an earlier
  // test would show up in Names().
  void SetUp() override {
    EngineTest::SetUp();
    CallbackLog::Clear();
  }
};

TEST_F(WorldTest, ConstructorSetsZerosAndNullObjects) {
  // Built directly and not through BareWorld(), which would fill the two callback lists expected
  // to be null here.
  const PhysicsWorld world;
  EXPECT_EQ(world.Width, 0.0f);
  EXPECT_EQ(world.Height, 0.0f);
  EXPECT_EQ(world.gravityx, 0.0f);
  EXPECT_EQ(world.gravityy, 0.0f);
  EXPECT_EQ(world.CONSTRAINT_ITERATIONS, 0);
  EXPECT_EQ(world.VerletList, nullptr);
  EXPECT_EQ(world.VerletArray, nullptr);
  EXPECT_EQ(world.ConstraintList, nullptr);
  EXPECT_EQ(world.ConstraintArray, nullptr);
  EXPECT_EQ(world.ForceList, nullptr);
  EXPECT_EQ(world.PhysicsBodies, nullptr);
  EXPECT_EQ(world.PropertiesInit, nullptr);
  EXPECT_EQ(world.Properties, nullptr);
}

TEST_F(WorldTest, NewWrapperHoldsTheNullFunction) {
  const FunctionPtr wrapper;
  try {
    // The unset func is not a null pointer but a callable function that throws, so the call is
    // well defined.
    wrapper.func(BareWorld());
    FAIL() << "the unset callback returned";
  } catch (const platform::NullFunctionError& error) {
    EXPECT_STREQ(error.what(), "Attempt to call uninitialized function pointer");
  }
}

TEST_F(WorldTest, UpdateAndInitOfEmptyListsCallNothing) {
  const auto world = BareWorld();
  EXPECT_EQ(world->Update(), 0);
  EXPECT_EQ(world->Init(), 0);
  EXPECT_TRUE(CallbackLog::Calls().empty());
}

TEST_F(WorldTest, CallbacksRunInRegistrationOrderEachWithTheWorld) {
  const auto world = BareWorld();
  EXPECT_EQ(world->AddProperty(A), 0);
  EXPECT_EQ(world->AddProperty(B), 0);
  EXPECT_EQ(world->AddProperty(A), 0);
  EXPECT_EQ(world->AddPropertyInit(C), 0);

  // One wrapper per registration, in FunctionPtrList and in the world's list alike.
  const ObjectRefs wrappers = Contents(*FunctionPtrList);
  // Stops the test on a wrong count, since the indices 0 to 3 below would otherwise run past the
  // end.
  ASSERT_EQ(wrappers.size(), 4u);
  EXPECT_EQ(Funcs(*FunctionPtrList), (std::vector<WorldCallback>{A, B, A, C}));
  // Compares references, not functions: the world's list must hold the very wrappers that
  // FunctionPtrList holds. The two registrations of A therefore count as different entries, 0 and
  // 2.
  EXPECT_EQ(Contents(*world->Properties), (ObjectRefs{wrappers[0], wrappers[1], wrappers[2]}));
  EXPECT_EQ(Contents(*world->PropertiesInit), (ObjectRefs{wrappers[3]}));

  EXPECT_EQ(world->Update(), 0);
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'A', 'B', 'A'}));
  for (const auto& call : CallbackLog::Calls()) EXPECT_EQ(call.second, world.get());

  CallbackLog::Clear();
  EXPECT_EQ(world->Init(), 0);
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'C'}));
  EXPECT_EQ(CallbackLog::Calls()[0].second, world.get());
}

TEST_F(WorldTest, WalkPassesOverNonWrappersAndIgnoresResults) {
  const auto world = BareWorld();
  world->AddProperty(A);
  world->Properties->Append(MakeVect(1, 2));
  world->Properties->Append(nullptr);
  world->AddProperty(Nonzero);
  world->AddProperty(B);
  // If a callback's result were passed on or taken as a signal to stop, it would show here as a
  // nonzero return or as a missing B.
  EXPECT_EQ(world->Update(), 0);
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'A', 'N', 'B'}));
}

TEST_F(WorldTest, UnsetWrapperStopsTheWalkAndItsErrorReachesTheCaller) {
  // Both lists must behave alike, so the same steps run once against Properties with Update and
  // once against PropertiesInit with Init.
  for (const bool init : {false, true}) {
    SCOPED_TRACE(init ? "Init" : "Update");
    CallbackLog::Clear();
    const auto world = BareWorld();
    ObjectList& list = init ? *world->PropertiesInit : *world->Properties;
    list.Append(nullptr);
    init ? world->AddPropertyInit(A) : world->AddProperty(A);
    // Appended straight to the list, because AddProperty always gets a function to wrap. The list
    // is now null, A, unset, and B follows: the null is passed over, but the unset wrapper throws.
    list.Append(std::make_shared<FunctionPtr>());
    init ? world->AddPropertyInit(B) : world->AddProperty(B);
    for (int run = 0; run < 2; ++run) {  // the list stays as it was for the next walk
      try {
        init ? world->Init() : world->Update();
        // ADD_FAILURE lets the loop go on, so the second run and the other list are still tested;
        // FAIL would leave the test.
        ADD_FAILURE() << "the walk went past the unset wrapper";
      } catch (const platform::NullFunctionError& error) {
        EXPECT_STREQ(error.what(), "Attempt to call uninitialized function pointer");
      }
    }
    // Each of the two runs logs A and ends before B, which gives A twice.
    EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'A', 'A'}));
  }
}

TEST_F(WorldTest, LookupOfAnUnregisteredCallbackFindsNothingAndRemovalChangesNothing) {
  const auto world = BareWorld();
  // Has to come before the first registration, which puts a wrapper into FunctionPtrList.
  EXPECT_EQ(FindFunctionPtr(F), nullptr) << "empty FunctionPtrList";
  world->AddProperty(A);
  world->Properties->Append(nullptr);  // the lookup's null result is not an entry to take out
  world->AddPropertyInit(B);
  world->PropertiesInit->Append(nullptr);
  const ObjectRefs properties = Contents(*world->Properties);
  EXPECT_EQ(FindFunctionPtr(F), nullptr);
  EXPECT_EQ(world->RemoveProperty(F), 0);
  EXPECT_EQ(world->RemovePropertyInit(F), 0);
  EXPECT_EQ(Contents(*world->Properties), properties);
  EXPECT_EQ(Funcs(*world->PropertiesInit), (std::vector<WorldCallback>{B, nullptr}));
}

// Registrations and removals of F on two worlds. The wrappers that each list keeps are
// given as positions in FunctionPtrList, which holds one wrapper per registration.
enum class Op { kAdd, kAddInit, kRemove, kRemoveInit };
struct Step {
  int world;
  Op op;
};
// The array index is the world, 0 or 1. Positions count the registrations of both worlds and both
// kinds from 0 in step order, and removals do not shift them. Cases that leave init out expect
// both init lists to be empty.
struct RemovalCase {
  std::string what;
  std::vector<Step> steps;
  std::vector<int> properties[2];
  std::vector<int> init[2] = {};

  friend void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.what; }
};

class WorldRemovalTest : public WorldTest, public ::testing::WithParamInterface<RemovalCase> {};

// In the last case world 1 registers for init (wrapper 0), world 0 per step (1) and world 1 per
// step (2). World 0's removal must take out wrapper 1, although the program-wide lookup finds
// wrapper 0, so world 1 keeps 2 in Properties and 0 in PropertiesInit.
TEST_P(WorldRemovalTest, TakesOutTheFirstWrapperOfTheCallbackInThatVeryList) {
  const RemovalCase& c = GetParam();
  const Ref<PhysicsWorld> worlds[] = {BareWorld(), BareWorld()};
  // Counts additions only, because a removal leaves FunctionPtrList as it is.
  std::size_t registrations = 0;
  for (const Step& step : c.steps) {
    PhysicsWorld& w = *worlds[step.world];
    switch (step.op) {
      case Op::kAdd:
        EXPECT_EQ(w.AddProperty(F), 0);
        ++registrations;
        break;
      case Op::kAddInit:
        EXPECT_EQ(w.AddPropertyInit(F), 0);
        ++registrations;
        break;
      case Op::kRemove:
        EXPECT_EQ(w.RemoveProperty(F), 0);
        break;
      case Op::kRemoveInit:
        EXPECT_EQ(w.RemovePropertyInit(F), 0);
        break;
    }
  }
  const ObjectRefs wrappers = Contents(*FunctionPtrList);
  // Guards front() and the indexing in at(), which rely on one wrapper per registration.
  ASSERT_EQ(wrappers.size(), registrations);
  EXPECT_EQ(Funcs(*FunctionPtrList), std::vector<WorldCallback>(registrations, F));
  EXPECT_EQ(FindFunctionPtr(F), wrappers.front()) << "the lookup stays program-wide";
  const auto at = [&](const std::vector<int>& positions) {
    ObjectRefs out;
    for (int i : positions) out.push_back(wrappers[i]);
    return out;
  };
  for (int w = 0; w < 2; ++w) {
    SCOPED_TRACE("world " + std::to_string(w));
    EXPECT_EQ(Contents(*worlds[w]->Properties), at(c.properties[w]));
    EXPECT_EQ(Contents(*worlds[w]->PropertiesInit), at(c.init[w]));
    // Both worlds log the same letter, so without this the second world's count would include the
    // first world's runs.
    CallbackLog::Clear();
    worlds[w]->Update();
    EXPECT_EQ(CallbackLog::Names().size(), c.properties[w].size()) << "runs of F per step";
  }
}

// After the name come the steps, then the positions left in Properties for worlds 0 and 1, then,
// where given, those left in PropertiesInit. Registering twice and removing once, for example,
// takes out wrapper 0 and leaves {1}.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldRemovalTest,
    ::testing::Values(
        RemovalCase{"later world removes its own",
                    {{0, Op::kAdd}, {1, Op::kAdd}, {1, Op::kRemove}},
                    {{0}, {}}},
        RemovalCase{"first world removes its own, and then finds none",
                    {{0, Op::kAdd}, {1, Op::kAdd}, {0, Op::kRemove}, {0, Op::kRemove}},
                    {{}, {1}}},
        RemovalCase{"removed and registered again goes again",
                    {{0, Op::kAdd}, {0, Op::kRemove}, {0, Op::kAdd}, {0, Op::kRemove}},
                    {{}, {}}},
        RemovalCase{"registered twice loses the earlier first",
                    {{0, Op::kAdd}, {0, Op::kAdd}, {0, Op::kRemove}},
                    {{1}, {}}},
        RemovalCase{"registered twice loses both to two removals",
                    {{0, Op::kAdd}, {0, Op::kAdd}, {0, Op::kRemove}, {0, Op::kRemove}},
                    {{}, {}}},
        RemovalCase{"first made for init leaves the step list",
                    {{0, Op::kAddInit}, {0, Op::kAdd}, {0, Op::kRemove}},
                    {{}, {}},
                    {{0}, {}}},
        RemovalCase{"first made for init leaves the init list",
                    {{0, Op::kAddInit}, {0, Op::kAdd}, {0, Op::kRemoveInit}},
                    {{1}, {}},
                    {{}, {}}},
        RemovalCase{"registered only per step, the init list stays",
                    {{0, Op::kAdd}, {0, Op::kRemoveInit}},
                    {{0}, {}},
                    {{}, {}}},
        RemovalCase{"another world's registrations do not matter",
                    {{1, Op::kAddInit}, {0, Op::kAdd}, {1, Op::kAdd}, {0, Op::kRemove}},
                    {{}, {2}},
                    {{}, {0}}}),
    testing_support::NameFromWhat());

// Callbacks that change the list being walked.
std::int32_t RemovesItself(const Ref<PhysicsWorld>& world);
std::int32_t RemovesOthers(const Ref<PhysicsWorld>& world) {
  Logged<'R'>(world);
  world->RemoveProperty(A);  // already run in this walk
  world->RemoveProperty(B);  // next in this walk
  return 0;
}
std::int32_t RemovesItself(const Ref<PhysicsWorld>& world) {
  Logged<'S'>(world);
  // Takes out the wrapper whose function is running at this moment, while the walk still stands on
  // it.
  world->RemoveProperty(&RemovesItself);
  return 0;
}
std::int32_t ReplacesTheList(const Ref<PhysicsWorld>& world) {
  Logged<'P'>(world);
  // The list is swapped before F is added, so F lands in the new list only and the running walk
  // cannot come upon it.
  world->Properties = std::make_shared<ObjectList>();
  world->AddProperty(F);
  return 0;
}

TEST_F(WorldTest, CallbackThatRemovesItsOwnWrapperLeavesASoundWalk) {
  const auto world = BareWorld();
  for (WorldCallback callback : {A, &RemovesItself, B}) world->AddProperty(callback);
  world->Update();
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'A', 'S', 'B'}));
  CallbackLog::Clear();
  world->Update();
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'A', 'B'}));
  // Three registrations made three wrappers; the removal shortened only the world's own list.
  EXPECT_EQ(FunctionPtrList->Count(), 3u) << "FunctionPtrList keeps every wrapper";
}

TEST_F(WorldTest, CallbackThatRemovesOtherWrappersLeavesASoundWalk) {
  const auto world = BareWorld();
  for (WorldCallback callback : {A, &RemovesOthers, B, C}) world->AddProperty(callback);
  world->Update();
  // Whether this walk still reaches B is the list's business; A, R and C run.
  const std::vector<char> names = CallbackLog::Names();
  // The walk gives A, R, C or A, R, B, C, so three names are the least, and names[1] needs them.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names.front(), 'A');
  EXPECT_EQ(names[1], 'R');
  EXPECT_EQ(names.back(), 'C');
  EXPECT_EQ(Funcs(*world->Properties), (std::vector<WorldCallback>{&RemovesOthers, C}));
  CallbackLog::Clear();
  // By now A and B are gone, so the removals that R repeats find nothing and the walk is simply R,
  // C.
  world->Update();
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'R', 'C'}));
}

// The callback P drops the world's reference to the old list in mid-walk, yet B, which stands
// after it there, must still run. Only the next Update reads Properties again and finds F alone.
TEST_F(WorldTest, UpdateWalksTheListItReadAtTheStart) {
  const auto world = BareWorld();
  for (WorldCallback callback : {A, &ReplacesTheList, B}) world->AddProperty(callback);
  world->Update();
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'A', 'P', 'B'}));
  CallbackLog::Clear();
  world->Update();
  EXPECT_EQ(CallbackLog::Names(), (std::vector<char>{'F'}));
}

}  // namespace
