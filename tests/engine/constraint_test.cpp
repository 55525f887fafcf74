// Distance constraints as records: a rest length given or measured at creation, the fields
// that creation leaves for the first step, and accessors that store without deriving.
#include "engine/constraint.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/contents.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace verlet2d;
using testing_support::Contents;
using testing_support::ObjectRefs;

class ConstraintTest : public testing_support::CreatedWorldTest {
 protected:
  // Each particle starts at rest with mass 1, so the lengths below depend on its place alone.
  Ref<Verlet> Particle(float x, float y) {
    return Verlet::Create(world, MakeVect(x, y), MakeVect(0, 0), 1, 1, 0);
  }
};

// Compares floats by bit pattern, because == takes 0 and -0 as equal and could not show that a
// given -0 keeps its sign.
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// The choice follows length >= 0. NaN fails that comparison and is measured like a negative
// length, while -0 passes it and is stored as given. The far diagonal has sides of 4397 - 300 =
// 4097, whose square 16785409 is odd and above 2^24, so a float cannot hold it exactly.
TEST_F(ConstraintTest, RestLengthIsTheGivenLengthWhenAtLeastZeroAndTheDistanceOtherwise) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  enum class Ends { kSide, kDiagonal, kFarDiagonal, kSameParticle };
  struct Case {
    std::string what;
    Ends ends;
    float length;
    float expected;
  };
  const Case cases[] = {
      {"side measured", Ends::kSide, -1.0f, 100.0f},
      {"diagonal measured", Ends::kDiagonal, -1.0f, 141.421356201171875f},
      // Squares summed in single precision would give 5794.03271484375.
      {"far diagonal measured at double precision", Ends::kFarDiagonal, -1.0f, 5794.033203125f},
      {"same particle measured", Ends::kSameParticle, -1.0f, 0.0f},
      {"-infinity measured", Ends::kSide, -kInf, 100.0f},
      {"NaN measured", Ends::kSide, std::nanf(""), 100.0f},
      {"smallest negative measured", Ends::kDiagonal, -0x1p-149f, 141.421356201171875f},
      {"0 given", Ends::kDiagonal, 0.0f, 0.0f},
      {"-0 given", Ends::kDiagonal, -0.0f, -0.0f},
      {"+infinity given", Ends::kSide, kInf, kInf},
      {"positive given", Ends::kSide, 3.25f, 3.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto from = Particle(300, 300);
    const auto to = c.ends == Ends::kSide          ? Particle(300, 400)
                    : c.ends == Ends::kDiagonal    ? Particle(400, 400)
                    : c.ends == Ends::kFarDiagonal ? Particle(4397, 4397)
                                                   : from;
    const auto made = constraint::Create(world, from, to, 20, 0, c.length);
    EXPECT_EQ(Bits(made->OriginalLength), Bits(c.expected)) << made->OriginalLength;
    // Moving an end changes the distance for the measured cases, so a rest length derived again on
    // reading would fail the second comparison.
    from->pos->set(0, 0);  // measured once, at creation
    EXPECT_EQ(Bits(made->OriginalLength), Bits(c.expected));
  }
  // Ties the literal in the table to its source, the diagonal of a square with side 100.
  EXPECT_EQ(141.421356201171875f, static_cast<float>(100 * std::sqrt(2.0)));
}

// The ends form a 3-4-5 triangle, so the length -1 asks for a measurement that gives exactly 5.
// The negative break point must come back unchanged: creation does not clamp it.
TEST_F(ConstraintTest, CreateStoresItsArgumentsAndLeavesTheStepFieldsAtZero) {
  const auto first = Particle(0, 0);
  const auto second = Particle(3, 4);
  const auto made = constraint::Create(world, first, second, 0.25f, -2.5f, -1);
  EXPECT_EQ(made->v1, first);
  EXPECT_EQ(made->v2, second);
  EXPECT_EQ(made->elasticity, 0.25f);
  EXPECT_EQ(made->BreakPoint, -2.5f);
  EXPECT_EQ(made->OriginalLength, 5.0f);
  EXPECT_EQ(made->TargetLength, 0.0f);
  EXPECT_EQ(made->totmass, 0.0f);
  EXPECT_EQ(made->v1prop, 0.0f);
  EXPECT_EQ(made->v2prop, 0.0f);
  EXPECT_EQ(made->setremove, 0);
  EXPECT_EQ(made->pworld.lock(), world);
  EXPECT_EQ(made->index, 0);
  EXPECT_EQ(Contents(*world->ConstraintList), (ObjectRefs{made}));
  EXPECT_EQ(world->ConstraintArray->Getbyindex(0), made);
}

// With elasticity 1 the first step aims at 110 - (110 - 100) / 1 = 100, which gives a target to
// compare with after the setters have run.
TEST_F(ConstraintTest, AccessorsStoreWithoutDerivingAndTakeEffectAtTheNextStep) {
  const auto made = constraint::Create(world, Particle(0, 0), Particle(110, 0), 1, 0, 100);
  // One pass per step keeps the numbers traceable: the second step then starts from a distance of
  // exactly 99.
  world->CONSTRAINT_ITERATIONS = 1;
  constraint::Update(world);  // leaves the pair 99 apart
  ASSERT_EQ(made->TargetLength, 100.0f);

  // Unlike creation, the setter does not take a negative length as a request to measure. The -5 is
  // replaced by 50 before the next step, so it never reaches the solver.
  EXPECT_EQ(made->SetLength(-5), 0);
  EXPECT_EQ(made->GetLength(), -5.0f) << "stored as given, nothing measured";
  EXPECT_EQ(made->SetLength(50), 0);
  EXPECT_EQ(made->SetElasticity(2), 0);
  EXPECT_EQ(made->GetLength(), 50.0f);
  EXPECT_EQ(made->GetElasticity(), 2.0f);
  EXPECT_EQ(made->TargetLength, 100.0f) << "unchanged until the next step";

  // The target is worked out from the current distance and both new values: 99 - 49 / 2 = 74.5.
  constraint::Update(world);
  EXPECT_EQ(made->TargetLength, 74.5f) << "99 - (99 - 50) / 2";
  EXPECT_EQ(made->GetLength(), 50.0f) << "the rest length, not the step's target";
}

}  // namespace
