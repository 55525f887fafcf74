// Particle motion: one integration step moves every particle by (pos - oldpos) + accvel and
// draws it as a 6 x 6 disc around its new position; Position, Move, GetVelocity and
// SetVelocity shift a particle or set the velocity of its next step.
#include <gtest/gtest.h>

#include <functional>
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
using testing_support::ExpectAt;
using testing_support::Oval;
using testing_support::RecordingTarget;
using testing_support::XY;

class MotionTest : public testing_support::CreatedWorldTest {
 protected:
  // The defaults give an active particle of mass 1 without the ghost flag, so a test names these
  // values only where they matter.
  Ref<Verlet> Particle(XY pos, XY vel, float mass = 1, std::uint8_t active = 1,
                       std::uint8_t ghost = 0) {
    return Verlet::Create(world, MakeVect(pos.x, pos.y), MakeVect(vel.x, vel.y), mass, active,
                          ghost);
  }
};

// One particle through a sequence of operations, each row starting where the row above left
// it: the four vectors after the operation, and what the operation gave.
TEST_F(MotionTest, OperationSequenceMovesAndReportsExactly) {
  // The defaults let an operation fill in just what it returns: a plain code leaves the vector
  // null, and GetVelocity supplies code 0 beside its vector.
  struct Outcome {
    std::int32_t code = 0;
    Ref<Vect> vector = nullptr;
  };
  enum class Gives { kZero, kNewVector, kDisc };
  // Rows depend on their order. For example, SetVelocity (3, 0) on a particle moving by (0, 5)
  // leaves the difference (3, -5) in accvel, and the step two rows later turns it into the
  // velocity (3, 0) and clears it.
  struct Row {
    std::string operation;
    std::function<Outcome(Verlet&)> run;
    XY pos, oldpos, vel, accvel;
    Gives gives;
    XY given;  // the vector's components, or the disc's top-left corner
    bool new_accvel;
  };
  using Op = std::function<Outcome(Verlet&)>;
  // Steps the whole world and ignores its argument, which comes to the same thing here because the
  // world holds a single particle.
  const Op step = [this](Verlet&) { return Outcome{Verlet::Update(world)}; };
  const Op get_velocity = [](Verlet& p) { return Outcome{0, p.GetVelocity()}; };
  const Op set_velocity = [](Verlet& p) { return Outcome{p.SetVelocity(MakeVect(3, 0))}; };
  const Op move = [](Verlet& p) { return Outcome{p.Move(0.5f, -0.25f)}; };
  // Offsets 7.2 and -5.55 truncate to 7 and -5.
  const Op position = [](Verlet& p) { return Outcome{p.Position(410.7f, 399.2f)}; };
  // clang-format off
  const Row rows[] = {
      // operation, then pos, oldpos, vel and accvel after it; what it gives; accvel replaced
      {"step",               step,         {400, 405},         {400, 400},         {0, 5}, {0, 0},
       Gives::kDisc,      {397, 402},         false},
      {"GetVelocity",        get_velocity, {400, 405},         {400, 400},         {0, 5}, {0, 0},
       Gives::kNewVector, {0, 5},             false},
      {"SetVelocity (3, 0)", set_velocity, {400, 405},         {400, 400},         {0, 5}, {3, -5},
       Gives::kZero,      {},                 true},
      {"GetVelocity",        get_velocity, {400, 405},         {400, 400},         {0, 5}, {3, -5},
       Gives::kNewVector, {3, 0},             false},
      {"step",               step,         {403, 405},         {400, 405},         {3, 0}, {0, 0},
       Gives::kDisc,      {400, 402},         false},
      {"Move (0.5, -0.25)",  move,         {403.5f, 404.75f},  {400.5f, 404.75f},  {3, 0}, {0, 0},
       Gives::kZero,      {},                 false},
      {"Position (410.7, 399.2)", position, {410.5f, 399.75f}, {407.5f, 399.75f},  {3, 0}, {0, 0},
       Gives::kZero,      {},                 false},
      {"step",               step,         {413.5f, 399.75f},  {410.5f, 399.75f},  {3, 0}, {0, 0},
       Gives::kDisc,      {410.5f, 396.75f},  false},
  };
  // clang-format on

  const auto p = Particle({400, 400}, {0, 5});
  // These references pin the identity of the three vectors: the operations must write into them
  // and not put new objects in their place, or a holder of p->pos would stop seeing the particle
  // move.
  const Ref<Vect> pos = p->pos, vel = p->vel, oldpos = p->oldpos;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    // Holding the old vector keeps its memory in use, so a replacement cannot land at the same
    // address and pass for the same object.
    const Ref<Vect> accvel_before = p->accvel;
    // A new target for each row, made before the operation runs, so that its calls hold the
    // drawing of this row alone.
    RecordingTarget target;
    const Outcome outcome = row.run(*p);

    ExpectAt(p->pos, row.pos, "pos");
    ExpectAt(p->oldpos, row.oldpos, "oldpos");
    ExpectAt(p->vel, row.vel, "vel");
    ExpectAt(p->accvel, row.accvel, "accvel");
    EXPECT_EQ(p->pos, pos);
    EXPECT_EQ(p->vel, vel);
    EXPECT_EQ(p->oldpos, oldpos);
    EXPECT_EQ(p->accvel != accvel_before, row.new_accvel) << "accvel replaced";

    EXPECT_EQ(outcome.code, 0);
    // Stays empty unless the row is a step, so the comparison also proves that the accessors and
    // moves draw nothing. The corner is the new position minus 3, half the disc's size: (400, 405)
    // gives (397, 402).
    std::vector<DrawCall> drawn;
    if (row.gives == Gives::kDisc)
      drawn.push_back(Oval(row.given.x, row.given.y, 6, 6));
    EXPECT_EQ(target.calls, drawn);
    ASSERT_EQ(outcome.vector != nullptr, row.gives == Gives::kNewVector);
    if (outcome.vector) {
      ExpectAt(outcome.vector, row.given, "result");
      // If the result were one of the particle's own vectors, a caller writing to it would change
      // the motion.
      for (const auto& own : {p->pos, p->vel, p->oldpos, p->accvel})
        EXPECT_NE(outcome.vector, own) << "a new vector";
    }
  }
}

TEST_F(MotionTest, StepOfAWorldWithoutParticlesDrawsNothing) {
  RecordingTarget target;
  EXPECT_EQ(Verlet::Update(world), 0);
  EXPECT_TRUE(target.calls.empty());
}

// The step derives the velocity from pos - oldpos and overwrites vel with it. A value written into
// vel therefore shows in GetVelocity but is lost at the next step.
TEST_F(MotionTest, StepNeverReadsTheOldVelocity) {
  const auto p = Particle({0, 0}, {0, 0});
  p->vel->set(9, -9);  // written directly between steps
  ExpectAt(p->GetVelocity(), {9, -9}, "GetVelocity shows the written value");
  RecordingTarget target;
  Verlet::Update(world);
  ExpectAt(p->pos, {0, 0}, "a particle at rest stays");
  ExpectAt(p->vel, {0, 0}, "vel");
  EXPECT_EQ(target.calls, (std::vector{Oval(-3, -3, 6, 6)}));
}

// Inactive, ghost, massless and negative-mass particles all go from (10, 10) to (12, 9), and each
// is drawn with its corner at (9, 6). Verlet::Update is called directly, so this covers the
// integration alone and not the constraints.
TEST_F(MotionTest, MassAndFlagsPlayNoPartInTheStep) {
  const Ref<Verlet> particles[] = {
      Particle({10, 10}, {2, -1}),           Particle({10, 10}, {2, -1}, 1, 0),
      Particle({10, 10}, {2, -1}, 1, 1, 1),  Particle({10, 10}, {2, -1}, 0),
      Particle({10, 10}, {2, -1}, -3, 2, 7),
  };
  RecordingTarget target;
  Verlet::Update(world);
  for (const auto& p : particles) {
    ExpectAt(p->pos, {12, 9}, "pos");
    ExpectAt(p->vel, {2, -1}, "vel");
  }
  EXPECT_EQ(target.calls, std::vector<DrawCall>(5, Oval(9, 6, 6, 6)));
}

// Both vectors are overwritten after use. A shared result would bring (50, 50) into the motion,
// and a kept argument would bring (-100, -100), so the final (4, 4) rules out both.
TEST_F(MotionTest, VelocityVectorsAreNeitherSharedNorKept) {
  const auto p = Particle({0, 0}, {1, 2});
  const Ref<Vect> got = p->GetVelocity();
  EXPECT_NE(p->GetVelocity(), got) << "a new vector on every call";
  got->set(50, 50);
  const Ref<Vect> wanted = MakeVect(4, 4);
  p->SetVelocity(wanted);
  EXPECT_NE(p->accvel, wanted);
  wanted->set(-100, -100);
  ExpectAt(p->GetVelocity(), {4, 4}, "GetVelocity");
  Verlet::Update(world);
  ExpectAt(p->vel, {4, 4}, "vel");
  ExpectAt(p->pos, {4, 4}, "pos");
}

// Each call works from the motion of (0, 5), not from the change already pending. The first leaves
// (1, -4) and the second replaces it with (3, -5); added together they would give the velocity (4,
// -4).
TEST_F(MotionTest, SecondSetVelocityReplacesTheFirst) {
  const auto p = Particle({0, 0}, {0, 5});
  p->SetVelocity(MakeVect(1, 1));
  p->SetVelocity(MakeVect(3, 0));
  Verlet::Update(world);
  ExpectAt(p->vel, {3, 0}, "vel");
  // A second step moves by (3, 0) again through pos - oldpos alone; if accvel were not cleared,
  // the velocity would change once more.
  Verlet::Update(world);
  ExpectAt(p->vel, {3, 0}, "the pending change is taken once");
  ExpectAt(p->pos, {6, 0}, "pos");
}

// The offset (10, -5) is added to pos and to oldpos, which creation set to (400, 400), one
// velocity behind. Their difference stays (0, 5), so the next step goes on as before; shifting pos
// alone would turn the jump into speed.
TEST_F(MotionTest, PositionWithWholeOffsetsLandsOnTheTargetAndKeepsTheMotion) {
  const auto p = Particle({400, 405}, {0, 5});
  EXPECT_EQ(p->Position(410, 400), 0);
  ExpectAt(p->pos, {410, 400}, "pos");
  ExpectAt(p->oldpos, {410, 395}, "oldpos");
  Verlet::Update(world);
  ExpectAt(p->pos, {410, 405}, "pos after a step");
}

// Beyond the 32-bit range the whole-number offset stops at the range's nearer end, so the
// particle moves as far toward the target as that allows, and pos and oldpos move alike.
TEST_F(MotionTest, PositionSaturatesAnOffsetBeyondTheIntegerRange) {
  constexpr float kMax = std::numeric_limits<float>::max();
  struct Case {
    std::string what;
    XY from, target, to;
  };
  // The expected values include rounding to float. From -1e10 the offset stops at 2147483647, and
  // the sum -7852516353 rounds to -7852516352, as floats of that size lie 512 apart. A y of 7 with
  // target 7 has offset 0 and stays exact.
  const Case cases[] = {
      {"3e9 from 5", {5, 7}, {3e9f, 7}, {2147483648.0f, 7}},  // 5 + (2^31 - 1), rounded
      {"-3e9 from 5", {5, 7}, {-3e9f, 7}, {-2147483648.0f, 7}},
      {"the largest float from 0, in y", {0, 0}, {0, kMax}, {0, 2147483648.0f}},
      {"minus the largest float from 0, in y", {0, 0}, {0, -kMax}, {0, -2147483648.0f}},
      {"0 from -1e10", {-1e10f, 0}, {0, 0}, {-7852516352.0f, 0}},
      {"both beyond", {1, -1}, {1e30f, -1e30f}, {2147483648.0f, -2147483648.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // At rest pos and oldpos start equal, so one expected point serves for both after the shift.
    const auto p = Particle(c.from, {0, 0});
    EXPECT_EQ(p->Position(c.target.x, c.target.y), 0);
    ExpectAt(p->pos, c.to, "pos");
    ExpectAt(p->oldpos, c.to, "oldpos");
  }
}

TEST_F(MotionTest, SetVelocityAndAConstraintCorrectionInTheSameStepAdd) {
  // The anchor does not move; the correction pulls p by d = (-11, 0), to 99 from the
  // anchor, before the integration.
  const auto anchor = Particle({0, 0}, {0, 0}, 1, 0);
  const auto p = Particle({110, 0}, {0, 0});
  constraint::Create(world, anchor, p, 1, 0, 100);
  // A single pass makes the correction exactly -11. It changes pos but not oldpos, so the
  // integration sees it as velocity: (-11, 0) plus the pending (0, 2), which takes the particle
  // from (99, 0) to (88, 2).
  world->CONSTRAINT_ITERATIONS = 1;
  p->SetVelocity(MakeVect(0, 2));
  world->Update();
  ExpectAt(p->vel, {-11, 2}, "v + d");
  ExpectAt(p->pos, {88, 2}, "pos");
}

TEST_F(MotionTest, StepReadsTheParticleCountOnceAndDrawsEachParticleAfterItsOwnTurn) {
  const auto first = Particle({0, 0}, {1, 0});
  const auto second = Particle({0, 0}, {0, 1});
  // Declared outside the hook, which fills it during the first step, so that the particle can be
  // checked after each step.
  Ref<Verlet> late;
  testing_support::HookTarget target;
  // The hook gets the number of discs drawn before this one, so 0 picks out the first and the
  // particles are created only once.
  target.on_oval = [&](int ovals) {
    if (ovals == 0) {
      ExpectAt(first->pos, {1, 0}, "the first particle has had its turn");
      ExpectAt(second->pos, {0, 0}, "the second has not");
      // Created during the step; the 100th particle grows the array under the walk.
      for (int i = 0; i < 98; ++i) Particle({0, 0}, {0, 0});
      // Two particles plus the 98 above fill the 100 slots and cause the growth, so this one is
      // the 101st and stands in the new storage.
      late = Particle({0, 0}, {5, 5});
      ASSERT_EQ(world->VerletArray->a->Length(), 200);
    }
  };
  Verlet::Update(world);
  // The second particle still gets its turn although the storage was replaced after the first, and
  // none of the 99 newcomers is drawn.
  EXPECT_EQ(target.ovals(), 2);
  ExpectAt(late->pos, {0, 0}, "a particle created during a step waits for the next");
  Verlet::Update(world);
  EXPECT_EQ(target.ovals(), 2 + 101);
  ExpectAt(late->pos, {5, 5}, "pos");
}

}  // namespace
