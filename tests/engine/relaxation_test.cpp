// Constraint relaxation: CONSTRAINT_ITERATIONS passes over the constraints in slot order,
// each visit drawing its line first, the first pass setting the target and mass shares, and
// the correction split by mass or taken whole by the one active end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/expect_vect.h"
#include "tests/support/hook_target.h"
#include "tests/support/recording_target.h"

namespace {

using namespace verlet2d;
using testing_support::DrawCall;
using testing_support::Line;
using testing_support::Oval;
using testing_support::RecordingTarget;
using testing_support::XY;

// Where the particle stands.
void ExpectAt(const Ref<Verlet>& p, XY expected, const char* what) {
  testing_support::ExpectAt(p->pos, expected, what);
}

class RelaxationTest : public testing_support::CreatedWorldTest {
 protected:
  Ref<Verlet> Particle(XY pos, float mass = 1, std::uint8_t active = 1) {
    return Verlet::Create(world, MakeVect(pos.x, pos.y), MakeVect(0, 0), mass, active, 0);
  }
  // A constraint with the given rest length (any value, NaN too).
  Ref<constraint> Link(const Ref<Verlet>& a, const Ref<Verlet>& b, float rest, float elasticity = 1,
                       float break_point = 0) {
    const auto c = constraint::Create(world, a, b, elasticity, break_point, -1);
    c->SetLength(rest);
    return c;
  }
};

TEST_F(RelaxationTest, OnePassMovesEachPairAsItsMassesAndFlagsSay) {
  const float kNaN = std::nanf("");
  struct End {
    XY pos;
    float mass;
    std::uint8_t active;
  };
  struct Case {
    std::string what;
    End first, second;
    float elasticity, break_point, rest;
    XY first_after, second_after;
    float target, first_share;
    std::uint8_t setremove;
  };
  // Each end of a stretched pair moves (diff / target) * distance times the other's share.
  const float e20_move = static_cast<float>(60.0 / 119.0);
  // clang-format off
  const Case cases[] = {
      {"rigid, equal masses",    {{0, 0}, 1, 1}, {{110, 0}, 1, 1}, 1, 0, 100,
       {5.5f, 0}, {104.5f, 0}, 100, 0.5f, 0},
      {"masses 3 and 1",         {{0, 0}, 3, 1}, {{110, 0}, 1, 1}, 1, 0, 100,
       {2.75f, 0}, {101.75f, 0}, 100, 0.75f, 0},
      {"second end inactive",    {{0, 0}, 1, 1}, {{110, 0}, 1, 0}, 1, 0, 100,
       {11, 0}, {110, 0}, 100, 0.5f, 0},
      {"first end inactive",     {{0, 0}, 1, 0}, {{110, 0}, 1, 1}, 1, 0, 100,
       {0, 0}, {99, 0}, 100, 0.5f, 0},
      {"both inactive",          {{0, 0}, 3, 0}, {{110, 0}, 1, 0}, 1, 5, 100,
       {0, 0}, {110, 0}, 100, 0.75f, 1},
      {"active byte 2 first",    {{0, 0}, 1, 2}, {{110, 0}, 1, 1}, 1, 5, 100,
       {0, 0}, {110, 0}, 100, 0.5f, 1},
      {"active byte 2 second",   {{0, 0}, 1, 1}, {{110, 0}, 1, 2}, 1, 5, 100,
       {0, 0}, {110, 0}, 100, 0.5f, 1},
      {"zero target merges",     {{0, 0}, 3, 1}, {{8, 4}, 1, 1}, 1, 0, 0,
       {2, 1}, {2, 1}, 0, 0.75f, 0},
      {"zero target merges inactive ends after the break test", {{0, 0}, 3, 0}, {{8, 4}, 1, 0},
       1, 1, 0, {2, 1}, {2, 1}, 0, 0.75f, 1},
      {"NaN target merges",      {{0, 0}, 3, 1}, {{8, 4}, 1, 1}, 1, 0, kNaN,
       {2, 1}, {2, 1}, kNaN, 0.75f, 0},
      // 3 sqrt(2) apart, kept unrounded: each end moves (3 sqrt(2) - 2) / 2 * 3 / 2.
      {"diagonal, distance kept unrounded", {{0, 0}, 1, 1}, {{3, 3}, 1, 1}, 1, 0, 2,
       {1.6819804906845093f, 1.6819804906845093f}, {1.3180195093154907f, 1.3180195093154907f},
       2, 0.5f, 0},
      {"same position",          {{5, 5}, 1, 1}, {{5, 5}, 1, 1}, 1, 0, 100,
       {5, 5}, {5, 5}, 100, 0.5f, 0},
      {"elasticity 20",          {{0, 0}, 1, 1}, {{120, 0}, 1, 1}, 20, 0, 100,
       {e20_move, 0}, {120 - e20_move, 0}, 119, 0.5f, 0},
      {"elasticity 20, break point 0.5", {{0, 0}, 1, 1}, {{120, 0}, 1, 1}, 20, 0.5f, 100,
       {e20_move, 0}, {120 - e20_move, 0}, 119, 0.5f, 1},
      // Target 100 sqrt(2) - (100 sqrt(2) - 100) / 20 from the unrounded distance, rounded once.
      {"elasticity 20 on a diagonal", {{0, 0}, 1, 1}, {{100, 100}, 1, 1}, 20, 0, 100,
       {0.7431129813194275f, 0.7431129813194275f}, {99.25688934326172f, 99.25688934326172f},
       139.3502960205078f, 0.5f, 0},
      {"elasticity 0.5",         {{0, 0}, 1, 1}, {{120, 0}, 1, 1}, 0.5f, 0, 100,
       {30, 0}, {90, 0}, 80, 0.5f, 0},
      {"NaN elasticity",         {{0, 0}, 1, 1}, {{110, 0}, 1, 1}, kNaN, 0, 100,
       {5.5f, 0}, {104.5f, 0}, 100, 0.5f, 0},
      {"stretch equal to the break point", {{0, 0}, 1, 1}, {{110, 0}, 1, 1}, 1, 10, 100,
       {5.5f, 0}, {104.5f, 0}, 100, 0.5f, 0},
      {"compressed, break point 0.5", {{0, 0}, 1, 1}, {{90, 0}, 1, 1}, 1, 0.5f, 100,
       {-4.5f, 0}, {94.5f, 0}, 100, 0.5f, 0},
      {"overstretched 250, break point 0", {{0, 0}, 1, 1}, {{250, 0}, 1, 1}, 1, 0, 100,
       {187.5f, 0}, {62.5f, 0}, 100, 0.5f, 0},
      {"overstretched 400, break point -1", {{0, 0}, 1, 1}, {{400, 0}, 1, 1}, 1, -1, 100,
       {600, 0}, {-200, 0}, 100, 0.5f, 0},
      {"overstretched 400, NaN break point", {{0, 0}, 1, 1}, {{400, 0}, 1, 1}, 1, kNaN, 100,
       {600, 0}, {-200, 0}, 100, 0.5f, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A world of its own for each pair, so that no other constraint is visited.
    world = PhysicsWorld::Create(800, 600, 1);
    world->CONSTRAINT_ITERATIONS = 1;
    const auto first = Particle(c.first.pos, c.first.mass, c.first.active);
    const auto second = Particle(c.second.pos, c.second.mass, c.second.active);
    const auto link = Link(first, second, c.rest, c.elasticity, c.break_point);

    RecordingTarget target;
    EXPECT_EQ(constraint::Update(world), 0);
    EXPECT_EQ(target.calls,
              (std::vector{Line(c.first.pos.x, c.first.pos.y, c.second.pos.x, c.second.pos.y)}))
        << "one line, at the positions before the correction";
    ExpectAt(first, c.first_after, "first end");
    ExpectAt(second, c.second_after, "second end");
    if (std::isnan(c.target)) {
      EXPECT_TRUE(std::isnan(link->TargetLength));
    } else {
      EXPECT_EQ(link->TargetLength, c.target);
    }
    EXPECT_EQ(link->totmass, c.first.mass + c.second.mass);
    EXPECT_EQ(link->v1prop, c.first_share);
    EXPECT_EQ(link->v2prop, 1 - c.first_share);
    EXPECT_EQ(link->setremove, c.setremove);
  }
}

// Masses are public fields, so a step may meet a pair whose masses have come to add up to 0:
// it has no shares to split a correction or a merge by, so neither end moves, whatever the
// flags; the line and the break test are as for any pair.
TEST_F(RelaxationTest, PairWhoseMassesAddUpToZeroMovesNeitherEnd) {
  struct Case {
    std::string what;
    float first_mass, second_mass;
    std::uint8_t first_active, second_active;
    float rest;
  };
  const Case cases[] = {
      {"0 and 0, stretched", 0, 0, 1, 1, 100},
      {"1 and -1, stretched", 1, -1, 1, 1, 100},
      {"-2 and 2, one end active", -2, 2, 1, 0, 100},
      {"1 and -1, zero target", 1, -1, 1, 1, 0},
      {"0 and -0, zero target, inactive ends", 0, -0.0f, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world = PhysicsWorld::Create(800, 600, 1);
    world->CONSTRAINT_ITERATIONS = 2;
    const auto first = Particle({0, 0}, 1, c.first_active);
    const auto second = Particle({110, 0}, 1, c.second_active);
    const auto link = Link(first, second, c.rest, 1, 5);
    first->mass = c.first_mass;
    second->mass = c.second_mass;

    RecordingTarget target;
    EXPECT_EQ(constraint::Update(world), 0);
    EXPECT_EQ(target.calls, (std::vector{Line(0, 0, 110, 0), Line(0, 0, 110, 0)}));
    ExpectAt(first, {0, 0}, "first end");
    ExpectAt(second, {110, 0}, "second end");
    EXPECT_EQ(link->totmass, 0.0f);
    EXPECT_EQ(link->setremove, 1) << "stretched by 10 or 110 beyond a break point of 5";
  }
}

TEST_F(RelaxationTest, RepeatedPassesApproachTheTargetFromBelow) {
  const auto first = Particle({0, 0});
  const auto second = Particle({110, 0});
  Link(first, second, 100);
  world->CONSTRAINT_ITERATIONS = 3;
  RecordingTarget target;
  constraint::Update(world);
  // Each pass draws the pair where the pass before left it.
  ASSERT_EQ(target.calls.size(), 3u);
  EXPECT_EQ(target.calls[1], Line(5.5f, 0, 104.5f, 0));
  // A pair at T(1 + e) ends at T(1 - e^2): 99.99 after the second pass and 100 after the
  // third, each but for the rounding of the four stored coordinates near 100 (an ulp there
  // is 7.6e-6), which the tolerance allows for.
  const DrawCall third = target.calls[2];
  EXPECT_NEAR(third.c - third.a, 99.99, 2e-5);
  EXPECT_NEAR(second->pos->x - first->pos->x, 100.0, 2e-5);
  EXPECT_LE(second->pos->x - first->pos->x, 100.0f);
}

TEST_F(RelaxationTest, NoPassRunsForZeroOrNegativeIterations) {
  const auto first = Particle({0, 0});
  const auto second = Particle({110, 0});
  const auto link = Link(first, second, 100);
  link->TargetLength = 42;
  link->totmass = 43;
  link->v1prop = 44;
  link->v2prop = 45;
  for (std::int32_t passes : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    world->CONSTRAINT_ITERATIONS = passes;
    RecordingTarget target;
    EXPECT_EQ(constraint::Update(world), 0);
    EXPECT_TRUE(target.calls.empty());
  }
  ExpectAt(first, {0, 0}, "first");
  ExpectAt(second, {110, 0}, "second");
  EXPECT_EQ(link->TargetLength, 42.0f);
  EXPECT_EQ(link->totmass, 43.0f);
  EXPECT_EQ(link->v1prop, 44.0f);
  EXPECT_EQ(link->v2prop, 45.0f);
}

TEST_F(RelaxationTest, WorldWithoutConstraintsDrawsAndMovesNothing) {
  const auto p = Particle({7, 8});
  RecordingTarget target;
  EXPECT_EQ(constraint::Update(world), 0);
  EXPECT_TRUE(target.calls.empty());
  ExpectAt(p, {7, 8}, "particle");
}

TEST_F(RelaxationTest, LaterSlotWorksFromWhatTheEarlierSlotLeftSoSlotOrderMatters) {
  struct Outcome {
    std::vector<DrawCall> lines;
    float a, b, c;
  };
  const auto run = [this](bool left_first) {
    world = PhysicsWorld::Create(800, 600, 1);
    world->CONSTRAINT_ITERATIONS = 1;
    const auto a = Particle({0, 0}), b = Particle({110, 0}), c = Particle({220, 0});
    if (left_first) {
      Link(a, b, 100);
      Link(b, c, 100);
    } else {
      Link(b, c, 100);
      Link(a, b, 100);
    }
    RecordingTarget target;
    constraint::Update(world);
    return Outcome{target.calls, a->pos->x, b->pos->x, c->pos->x};
  };
  // The second visit finds the shared particle where the first one put it: 115.5 from its
  // other end, so diff / T = 0.155, and each end moves 0.155 * 115.5 / 2 = 8.95125.
  const Outcome left = run(true);
  EXPECT_EQ(left.lines, (std::vector{Line(0, 0, 110, 0), Line(104.5f, 0, 220, 0)}));
  EXPECT_EQ(left.a, 5.5f);
  EXPECT_EQ(left.b, static_cast<float>(104.5 + 8.95125));
  EXPECT_EQ(left.c, static_cast<float>(220 - 8.95125));

  const Outcome right = run(false);
  EXPECT_EQ(right.lines, (std::vector{Line(110, 0, 220, 0), Line(0, 0, 115.5f, 0)}));
  EXPECT_EQ(right.a, static_cast<float>(8.95125));
  EXPECT_EQ(right.b, static_cast<float>(115.5 - 8.95125));
  EXPECT_EQ(right.c, 214.5f);
}

TEST_F(RelaxationTest, RemovedConstraintIsSkippedAndTheMovedOneVisitedAtItsNewSlot) {
  world->CONSTRAINT_ITERATIONS = 1;
  const auto first = Link(Particle({0, 0}), Particle({0, 10}), 10);
  Link(Particle({1, 0}), Particle({1, 10}), 10);
  Link(Particle({2, 0}), Particle({2, 10}), 10);
  first->remove();
  RecordingTarget target;
  world->Update();
  EXPECT_EQ(target.OfKind(DrawCall::Kind::kLine),
            (std::vector{Line(2, 0, 2, 10), Line(1, 0, 1, 10)}));
}

TEST_F(RelaxationTest, RemovedParticleIsStillCorrectedAndDrawnByItsConstraintButNotStepped) {
  world->CONSTRAINT_ITERATIONS = 1;
  const auto kept = Particle({0, 0});
  const auto removed = Particle({110, 0});
  Link(kept, removed, 100);
  removed->remove();
  RecordingTarget target;
  world->Update();
  // The correction moves both ends by 5.5; only the kept particle then moves on by it.
  EXPECT_EQ(target.calls, (std::vector{Line(0, 0, 110, 0), Oval(8, -3, 6, 6)}));
  ExpectAt(kept, {11, 0}, "kept");
  ExpectAt(removed, {104.5f, 0}, "removed");
}

TEST_F(RelaxationTest, ConstraintCountIsReadAtTheStartOfEachPass) {
  world->CONSTRAINT_ITERATIONS = 2;
  Link(Particle({0, 0}), Particle({0, 10}), 10);
  testing_support::HookTarget target;
  target.on_line = [&](int lines) {
    if (lines != 0)
      return;
    // Made during the first pass; the 100th constraint grows the array under the walk.
    for (int i = 0; i < 99; ++i) Link(Particle({5, 0}), Particle({5, 10}), 10);
    ASSERT_EQ(world->ConstraintArray->a->Length(), 200);
  };
  constraint::Update(world);
  EXPECT_EQ(target.lines(), 1 + 100) << "one line in the first pass, 100 in the second";
}

}  // namespace
