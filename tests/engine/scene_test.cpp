// The demo's scene, built through the engine's creation functions exactly as the demo
// program builds it, stepped headless.
#include <gtest/gtest.h>

#include <array>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/vect.h"
#include "engine/verlet.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/recording_target.h"

namespace {

using namespace verlet2d;
using testing_support::DrawCall;

// Particles sit in p in creation order, and the expected values in the tests below are listed in
// that same order.
struct Scene {
  Ref<PhysicsWorld> world;
  std::array<Ref<Verlet>, 4> p;
};

// The particles form a square of side 100 with both diagonals linked. A last argument of -1 makes
// a constraint take its length at creation as its rest length, 100 for a side and about 141.4 for
// a diagonal, so the first relaxation has nothing to correct.
Scene BuildScene() {
  Scene s;
  s.world = PhysicsWorld::Create(800.0f, 600.0f, 1);
  s.world->CONSTRAINT_ITERATIONS = 10;
  s.p[0] = Verlet::Create(s.world, MakeVect(300, 300), MakeVect(0, 0), 1.0f, 1, 0);
  s.p[1] = Verlet::Create(s.world, MakeVect(300, 400), MakeVect(0, 0), 1.0f, 1, 0);
  s.p[2] = Verlet::Create(s.world, MakeVect(400, 400), MakeVect(0, 5), 1.0f, 1, 0);
  s.p[3] = Verlet::Create(s.world, MakeVect(400, 300), MakeVect(0, -5), 1.0f, 1, 0);
  constraint::Create(s.world, s.p[0], s.p[1], 20.0f, 0.0f, -1.0f);
  constraint::Create(s.world, s.p[0], s.p[2], 20.0f, 0.0f, -1.0f);
  constraint::Create(s.world, s.p[0], s.p[3], 20.0f, 0.0f, -1.0f);
  constraint::Create(s.world, s.p[1], s.p[2], 20.0f, 0.0f, -1.0f);
  // Constraints are drawn in creation order, each from its first end to its second, so this
  // diagonal runs from (400, 300) to (300, 400). Swapping the ends or moving the call changes the
  // recorded lines.
  constraint::Create(s.world, s.p[3], s.p[1], 10.0f, 0.0f, -1.0f);
  constraint::Create(s.world, s.p[2], s.p[3], 20.0f, 0.0f, -1.0f);
  return s;
}

class SceneTest : public testing_support::EngineTest {};

TEST_F(SceneTest, PositionsAfterFirstThreeFrames) {
  Scene s = BuildScene();
  struct Expected {
    float x[4], y[4];
    float tolerance;
  };
  // Frame 1 is exact; frames 2 and 3 are given to three decimals.
  const Expected frames[] = {
      {{300, 300, 400, 400}, {300, 400, 405, 295}, 0.0f},
      {{299.978f, 300.111f, 400.010f, 399.902f}, {299.928f, 399.945f, 409.378f, 290.749f}, 0.001f},
      {{299.906f, 300.354f, 400.034f, 399.707f}, {299.764f, 399.820f, 412.898f, 287.517f}, 0.001f},
  };
  for (const auto& frame : frames) {
    // The frames build on one another in a single scene. In frame 1 only the velocities act: 400 +
    // 5 = 405 and 300 - 5 = 295.
    s.world->Update();
    for (int i = 0; i < 4; ++i) {
      if (frame.tolerance == 0.0f) {
        EXPECT_EQ(s.p[i]->pos->x, frame.x[i]) << "particle " << i + 1;
        EXPECT_EQ(s.p[i]->pos->y, frame.y[i]) << "particle " << i + 1;
      } else {
        EXPECT_NEAR(s.p[i]->pos->x, frame.x[i], frame.tolerance) << "particle " << i + 1;
        EXPECT_NEAR(s.p[i]->pos->y, frame.y[i], frame.tolerance) << "particle " << i + 1;
      }
    }
  }
}

TEST_F(SceneTest, FirstFrameDrawsSixtyLinesThenFourDiscs) {
  Scene s = BuildScene();
  testing_support::RecordingTarget target;
  // Lines are drawn before the particles move and discs after, so the lines show the starting
  // square while the third disc is at (400 - 3, 405 - 3).
  s.world->Update();

  std::vector<DrawCall> expected;
  const DrawCall pass[] = {
      testing_support::Line(300, 300, 300, 400), testing_support::Line(300, 300, 400, 400),
      testing_support::Line(300, 300, 400, 300), testing_support::Line(300, 400, 400, 400),
      testing_support::Line(400, 300, 300, 400), testing_support::Line(400, 400, 400, 300),
  };
  for (int i = 0; i < 10; ++i) expected.insert(expected.end(), std::begin(pass), std::end(pass));
  for (auto corner :
       {std::pair{297.0f, 297.0f}, {297.0f, 397.0f}, {397.0f, 402.0f}, {397.0f, 292.0f}}) {
    expected.push_back(testing_support::Oval(corner.first, corner.second, 6, 6));
  }
  EXPECT_EQ(target.calls, expected);
}

}  // namespace
