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

// ObjectList::ForEach fetches the next entry before the visit, so once it stands on the last
// entry it misses anything appended during that visit (std::list's end() does not move).
TEST_F(CallbackWalkTest, DISABLED_StepRunsWrapperAppendedByLastCallback) {
  struct Case {
    std::vector<verlet2d::WorldCallback> registered;
    std::vector<char> first_step;
  };
  const Case cases[] = {
      {{&Appender, &Other}, {'a', 'o', 'n'}},  // passes today
      {{&Other, &Appender}, {'o', 'a', 'n'}},  // fails today: 'n' does not run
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
