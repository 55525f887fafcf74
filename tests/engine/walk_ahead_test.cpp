// The relaxation reads ahead of the constraint it visits, so that memory arrives in time. A
// slot below last that holds no constraint is refused by name when the visit reaches it, and
// reading ahead over it before then does nothing unsound (the sanitizer build watches).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/error_message.h"

namespace {

using namespace verlet2d;

class WalkAheadTest : public testing_support::CreatedWorldTest {};

TEST_F(WalkAheadTest, EmptySlotFarAheadIsRefusedWhenReached) {
  constexpr int kConstraints = 60;
  constexpr int kHole = 55;  // read ahead of from the visit of slot 7 on
  Ref<Verlet> before = Verlet::Create(world, MakeVect(0, 0), MakeVect(0, 0), 1, 1, 0);
  for (int k = 1; k <= kConstraints; ++k) {
    auto next = Verlet::Create(world, MakeVect(10.0f * k, 0), MakeVect(0, 0), 1, 1, 0);
    constraint::Create(world, before, next, 1, 0, -1);
    before = next;
  }
  world->ConstraintArray->a->Set(kHole, nullptr);
  EXPECT_EQ(testing_support::MessageOf<std::logic_error>([&] { constraint::Update(world); }),
            "constraint::Update: slot 55, below last, holds no constraint");
}

}  // namespace
