// Operations that need what a program or a world has not set yet: the program-wide lists before
// the program sets them, and the lists and arrays of a world made by its constructor alone.
// Each is refused with std::logic_error naming what is missing, and changes nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/constraint.h"
#include "engine/function_ptr.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/case_name.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/world_snapshot.h"

namespace {

using namespace verlet2d;
using testing_support::MembershipOf;
using testing_support::MessageOf;

std::int32_t Callback(const Ref<PhysicsWorld>&) {
  return 0;
}

std::string NotSet(const std::string& operation, const std::string& what) {
  return operation + ": " + what + " is the null object; it must be set first";
}

// A call made while one of the two program-wide lists holds the null object.
struct WithoutList {
  std::string what;
  Ref<ObjectList>* list;  // the list left unset
  const char* operation;
  std::function<void(const Ref<PhysicsWorld>&)> run;
};

class ProgramWideListTest : public testing_support::EngineTest,
                            public ::testing::WithParamInterface<WithoutList> {};

TEST_P(ProgramWideListTest, IsRefusedByNameAndChangesNothing) {
  const WithoutList& c = GetParam();
  const auto world = PhysicsWorld::Create(800, 600, 1);
  world->AddPropertyInit(&Callback);
  const auto membership = MembershipOf(*world);
  const Ref<ObjectList> worlds = WorldList;
  const Ref<ObjectList> wrappers = FunctionPtrList;
  const std::size_t world_count = worlds->Count();
  const std::size_t wrapper_count = wrappers->Count();
  c.list->reset();

  const std::string name = c.list == &WorldList ? "WorldList" : "FunctionPtrList";
  EXPECT_EQ(MessageOf<std::logic_error>([&] { c.run(world); }), NotSet(c.operation, name));
  EXPECT_EQ(worlds->Count(), world_count);
  EXPECT_EQ(wrappers->Count(), wrapper_count);
  EXPECT_EQ(MembershipOf(*world), membership);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWideListTest,
    ::testing::Values(
        WithoutList{"create without WorldList", &WorldList, "PhysicsWorld::Create",
                    [](auto&) { PhysicsWorld::Create(1, 1, 1); }},
        WithoutList{"create without FunctionPtrList", &FunctionPtrList, "PhysicsWorld::Create",
                    [](auto&) { PhysicsWorld::Create(1, 1, 1); }},
        WithoutList{"add a step callback", &FunctionPtrList, "PhysicsWorld::AddProperty",
                    [](auto& w) { w->AddProperty(&Callback); }},
        WithoutList{"add an init callback", &FunctionPtrList, "PhysicsWorld::AddPropertyInit",
                    [](auto& w) { w->AddPropertyInit(&Callback); }},
        WithoutList{"remove a step callback", &FunctionPtrList, "PhysicsWorld::RemoveProperty",
                    [](auto& w) { w->RemoveProperty(&Verlet::Update); }},
        WithoutList{"remove an init callback", &FunctionPtrList, "PhysicsWorld::RemovePropertyInit",
                    [](auto& w) { w->RemovePropertyInit(&Callback); }},
        WithoutList{"find a wrapper", &FunctionPtrList, "FindFunctionPtr",
                    [](auto&) { FindFunctionPtr(&Verlet::Update); }}),
    testing_support::NameFromWhat());

// An operation on a world that holds none of its lists and arrays.
struct OnBareWorld {
  std::string what;
  const char* operation;
  const char* missing;
  std::function<void(const Ref<PhysicsWorld>& bare, const Ref<Verlet>& a, const Ref<Verlet>& b)>
      run;
};

class BareWorldTest : public testing_support::EngineTest,
                      public ::testing::WithParamInterface<OnBareWorld> {};

TEST_P(BareWorldTest, IsRefusedByNameAndChangesNothing) {
  const OnBareWorld& c = GetParam();
  const auto bare = std::make_shared<PhysicsWorld>();
  const auto made = PhysicsWorld::Create(800, 600, 1);
  const auto a = Verlet::Create(made, MakeVect(0, 0), MakeVect(0, 0), 1, 1, 0);
  const auto b = Verlet::Create(made, MakeVect(3, 4), MakeVect(0, 0), 1, 1, 0);
  const auto membership = MembershipOf(*made);
  const std::size_t wrappers = FunctionPtrList->Count();

  EXPECT_EQ(MessageOf<std::logic_error>([&] { c.run(bare, a, b); }),
            NotSet(c.operation, c.missing));
  EXPECT_EQ(FunctionPtrList->Count(), wrappers);
  EXPECT_EQ(MembershipOf(*made), membership);
  for (const Ref<ObjectList>* list :
       {&bare->VerletList, &bare->ConstraintList, &bare->Properties, &bare->PropertiesInit})
    EXPECT_EQ(*list, nullptr) << "the refused call made a list";
  EXPECT_EQ(bare->VerletArray, nullptr);
  EXPECT_EQ(bare->ConstraintArray, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BareWorldTest,
    ::testing::Values(
        OnBareWorld{"create a particle", "Verlet::Create", "the world's VerletList",
                    [](auto& w, auto&, auto&) {
                      Verlet::Create(w, MakeVect(0, 0), MakeVect(0, 0), 1, 1, 0);
                    }},
        OnBareWorld{"create a constraint", "constraint::Create", "the world's ConstraintList",
                    [](auto& w, auto& a, auto& b) { constraint::Create(w, a, b, 1, 0, -1); }},
        OnBareWorld{"add a step callback", "PhysicsWorld::AddProperty", "Properties",
                    [](auto& w, auto&, auto&) { w->AddProperty(&Callback); }},
        OnBareWorld{"add an init callback", "PhysicsWorld::AddPropertyInit", "PropertiesInit",
                    [](auto& w, auto&, auto&) { w->AddPropertyInit(&Callback); }},
        OnBareWorld{"remove a step callback", "PhysicsWorld::RemoveProperty", "Properties",
                    [](auto& w, auto&, auto&) { w->RemoveProperty(&Callback); }},
        OnBareWorld{"remove an init callback", "PhysicsWorld::RemovePropertyInit", "PropertiesInit",
                    [](auto& w, auto&, auto&) { w->RemovePropertyInit(&Callback); }},
        OnBareWorld{"step", "PhysicsWorld::Update", "Properties",
                    [](auto& w, auto&, auto&) { w->Update(); }},
        OnBareWorld{"initialise", "PhysicsWorld::Init", "PropertiesInit",
                    [](auto& w, auto&, auto&) { w->Init(); }},
        OnBareWorld{"integrate", "Verlet::Update", "the world's VerletArray",
                    [](auto& w, auto&, auto&) { Verlet::Update(w); }},
        OnBareWorld{"relax", "constraint::Update", "the world's ConstraintArray",
                    [](auto& w, auto&, auto&) { constraint::Update(w); }}),
    testing_support::NameFromWhat());

// The world's fields are public: a member whose world lost its list or array since cannot
// leave it, and stays where it was in what the world still has.
TEST_F(BareWorldTest, RemovalFromAWorldWhoseFieldWasResetIsRefusedByName) {
  const auto world = PhysicsWorld::Create(800, 600, 1);
  const auto a = Verlet::Create(world, MakeVect(0, 0), MakeVect(0, 0), 1, 1, 0);
  const auto b = Verlet::Create(world, MakeVect(3, 4), MakeVect(0, 0), 1, 1, 0);
  const auto ab = constraint::Create(world, a, b, 1, 0, -1);
  const Ref<ObjectList> particles = world->VerletList;
  const Ref<Array> constraints = world->ConstraintArray;
  world->VerletList.reset();
  world->ConstraintArray.reset();
  EXPECT_EQ(MessageOf<std::logic_error>([&] { a->remove(); }),
            NotSet("Verlet::remove", "the world's VerletList"));
  EXPECT_EQ(MessageOf<std::logic_error>([&] { ab->remove(); }),
            NotSet("constraint::remove", "the world's ConstraintArray"));
  EXPECT_EQ(world->VerletArray->last, 2);
  EXPECT_EQ(particles->Count(), 2u);
  EXPECT_EQ(world->ConstraintList->Count(), 1u);
  EXPECT_EQ(constraints->last, 1);
}

// The step's two callbacks are plain functions that a program may call itself.
TEST_F(BareWorldTest, StepCallbacksRefuseTheNullWorld) {
  const auto message = MessageOf<std::invalid_argument>;
  EXPECT_EQ(message([] { Verlet::Update(nullptr); }), "Verlet::Update: world is the null object");
  EXPECT_EQ(message([] { constraint::Update(nullptr); }),
            "constraint::Update: world is the null object");
}

}  // namespace
