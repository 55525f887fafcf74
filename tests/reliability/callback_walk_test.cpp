// A callback that registers another callback during a step: whether the new wrapper runs in
// that same step must not depend on where the registering wrapper stands in the list.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics_world.h"
#include "tests/support/engine_fixture.h"

namespace {

using verlet2d::PhysicsWorld;
using verlet2d::Ref;

std::vector<char> calls;

std::int32_t Appended(const Ref<PhysicsWorld>&) {
  calls.push_back('n');
  return 0;
}
std::int32_t Appender(const Ref<PhysicsWorld>& world) {
  calls.push_back('a');
  return world->AddProperty(&Appended);
}
std::int32_t Other(const Ref<PhysicsWorld>&) {
  calls.push_back('o');
  return 0;
}

class CallbackWalkTest : public testing_support::EngineTest {};

// A wrapper appended during a step runs in that step, also when the last callback appends it.
TEST_F(CallbackWalkTest, StepRunsWrapperAppendedByLastCallback) {
  struct Case {
    std::vector<verlet2d::WorldCallback> registered;
    std::vector<char> first_step;
  };
  const Case cases[] = {
      {{&Appender, &Other}, {'a', 'o', 'n'}},
      {{&Other, &Appender}, {'o', 'a', 'n'}},
  };
  for (const auto& c : cases) {
    auto world = std::make_shared<PhysicsWorld>();
    world->Properties = std::make_shared<verlet2d::ObjectList>();
    for (auto callback : c.registered) world->AddProperty(callback);
    calls.clear();
    world->Update();
    EXPECT_EQ(calls, c.first_step);
  }
}

}  // namespace
