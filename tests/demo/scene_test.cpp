// The demo's scene, built by the demo's own code, stepped headless.
#include "demo/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/constraint.h"
#include "tests/support/contents.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/recording_target.h"

namespace {

using namespace verlet2d;
using testing_support::DrawCall;

class SceneTest : public testing_support::EngineTest {};

// In frame 1 only the right-hand pair moves, from y 400 and 300 to 405 and 295. From frame 2 on
// all four particles have shifted, as the constraints respond to the stretch.
TEST_F(SceneTest, PositionsAfterFirstThreeFrames) {
  const demo::Scene s = demo::BuildScene();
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
  // The frames build on one another: each row is checked after one more Update of the same world,
  // so an error in an early frame carries into the later rows.
  for (const auto& frame : frames) {
    s.world->Update();
    for (int i = 0; i < 4; ++i) {
      if (frame.tolerance == 0.0f) {
        EXPECT_EQ(s.particles[i]->pos->x, frame.x[i]) << "particle " << i + 1;
        EXPECT_EQ(s.particles[i]->pos->y, frame.y[i]) << "particle " << i + 1;
      } else {
        EXPECT_NEAR(s.particles[i]->pos->x, frame.x[i], frame.tolerance) << "particle " << i + 1;
        EXPECT_NEAR(s.particles[i]->pos->y, frame.y[i], frame.tolerance) << "particle " << i + 1;
      }
    }
  }
}

TEST_F(SceneTest, FirstFrameDrawsSixtyLinesThenFourDiscs) {
  const demo::Scene s = demo::BuildScene();
  testing_support::RecordingTarget target;
  s.world->Update();

  std::vector<DrawCall> expected;
  const DrawCall pass[] = {
      testing_support::Line(300, 300, 300, 400), testing_support::Line(300, 300, 400, 400),
      testing_support::Line(300, 300, 400, 300), testing_support::Line(300, 400, 400, 400),
      testing_support::Line(400, 300, 300, 400), testing_support::Line(400, 400, 400, 300),
  };
  // Six segments repeated ten times make the sixty lines. Every pass has the starting corners, so
  // the lines must be drawn before any particle moves.
  for (int i = 0; i < 10; ++i) expected.insert(expected.end(), std::begin(pass), std::end(pass));
  // Each oval's corner lies 3 left of and above its particle, half the size of 6. Particle 3,
  // moved to (400, 405), gives (397, 402), so the discs show positions after the move.
  for (auto corner :
       {std::pair{297.0f, 297.0f}, {297.0f, 397.0f}, {397.0f, 402.0f}, {397.0f, 292.0f}}) {
    expected.push_back(testing_support::Oval(corner.first, corner.second, 6, 6));
  }
  // Compares the whole recording, so a changed order or one extra call fails too.
  EXPECT_EQ(target.calls, expected);
}

TEST_F(SceneTest, BuildingRegistersOneWorldTwoCallbacksAndPacksTheMembers) {
  const demo::Scene s = demo::BuildScene();
  EXPECT_EQ(testing_support::Contents(*WorldList), (testing_support::ObjectRefs{s.world}));

  std::vector<WorldCallback> wrapped;
  FunctionPtrList->ForEach([&](const Ref<platform::Object>& element) {
    wrapped.push_back(platform::Downcast<FunctionPtr>(element)->func);
  });
  // The order matters as well as the content: constraints are registered ahead of particles, which
  // matches the lines coming before the discs in a frame.
  EXPECT_EQ(wrapped, (std::vector<WorldCallback>{&constraint::Update, &Verlet::Update}));

  // Here last equals the member count, one past the highest index in use: four particles fill
  // slots 0 to 3, and each must carry its own slot number in index.
  ASSERT_EQ(s.world->VerletArray->last, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.world->VerletArray->Getbyindex(i), s.particles[i]);
    EXPECT_EQ(s.particles[i]->index, i);
  }
  ASSERT_EQ(s.world->ConstraintArray->last, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(platform::Downcast<constraint>(s.world->ConstraintArray->Getbyindex(i))->index, i);
  }
}

// The square settles to its rest shape while it keeps turning counter-clockwise on screen.
TEST_F(SceneTest, SettlesAndKeepsTurningCounterClockwise) {
  const demo::Scene s = demo::BuildScene();
  const auto& p = s.particles;
  auto distance = [&](int a, int b) {
    return std::hypot(double(p[a]->pos->x) - p[b]->pos->x, double(p[a]->pos->y) - p[b]->pos->y);
  };
  // Degrees from +x toward the top of the window (y grows downwards) of the side 1 -> 4.
  auto top_side_angle = [&] {
    // The y difference is taken as particle 1 minus particle 4 to undo the downward y axis. After
    // frame 1, (300, 300) and (400, 295) give atan2(5, 100), about 2.9 degrees, so
    // counter-clockwise turning is positive.
    const double a =
        std::atan2(double(p[0]->pos->y) - p[3]->pos->y, double(p[3]->pos->x) - p[0]->pos->x);
    return a * 180.0 / std::numbers::pi;
  };
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) s.world->Update();
  };

  step(600);
  for (auto [a, b] : {std::pair{0, 1}, {0, 3}, {1, 2}, {2, 3}}) {
    EXPECT_NEAR(distance(a, b), 100.0, 0.2) << "side " << a + 1 << "-" << b + 1;
  }
  // The diagonals of a square of side 100 are 100 times the square root of 2, about 141.42;
  // checking them as well as the sides rules out a rhombus.
  EXPECT_NEAR(distance(0, 2), 141.42, 0.2);
  EXPECT_NEAR(distance(1, 3), 141.42, 0.2);
  double angle = top_side_angle();
  EXPECT_NEAR(angle, 59.0, 1.0);

  for (int frame = 1200; frame <= 3600; frame += 600) {
    step(600);
    const double next = top_side_angle();
    // atan2 jumps from 180 to -180, so the raw difference may be off by a full turn. Going from
    // 125 to -169 gives -294, which remainder brings to 66. Whole extra turns within 600 frames
    // would go unnoticed.
    const double turned = std::remainder(next - angle, 360.0);
    EXPECT_GE(turned, 64.0) << "frames " << frame - 600 << " to " << frame;
    EXPECT_LE(turned, 68.0) << "frames " << frame - 600 << " to " << frame;
    angle = next;
  }
}

}  // namespace
