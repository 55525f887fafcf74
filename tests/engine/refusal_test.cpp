// Misuse refused at the call: a bad argument gives std::invalid_argument whose message names
// the operation, and the world is left as it was, its two views of its members agreeing and
// its next step sound. A creation that fails further on leaves the world as it was too.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/case_name.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/world_snapshot.h"

namespace {

using namespace verlet2d;
using testing_support::ExpectConsistent;
using testing_support::Snapshot;

// Three particles and two constraints between them, in a world of their own.
struct Scene {
  Ref<PhysicsWorld> world = PhysicsWorld::Create(800, 600, 1);
  Ref<Verlet> a = Verlet::Create(world, MakeVect(0, 0), MakeVect(1, 0), 1, 1, 0);
  Ref<Verlet> b = Verlet::Create(world, MakeVect(10, 0), MakeVect(0, 0), 1, 1, 0);
  Ref<Verlet> c = Verlet::Create(world, MakeVect(10, 10), MakeVect(0, -1), 2, 1, 0);
  Ref<constraint> ab = constraint::Create(world, a, b, 20, 0, -1);
  Ref<constraint> bc = constraint::Create(world, b, c, 1, 0, 12);
};

Ref<Vect> V() {
  return MakeVect(0, 0);
}

// A particle of the given mass in no world, so that the scene stays as it was.
Ref<Verlet> Loose(float mass) {
  auto p = std::make_shared<Verlet>();
  p->pos = V();
  p->mass = mass;
  return p;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSmallestNormal = std::numeric_limits<float>::min();
constexpr float kLargestSubnormal = kSmallestNormal - std::numeric_limits<float>::denorm_min();

struct Misuse {
  std::string what;
  const char* operation;
  std::function<void(Scene&)> run;

  friend void PrintTo(const Misuse& m, std::ostream* os) { *os << m.what; }
};

class RefusalTest : public testing_support::EngineTest,
                    public ::testing::WithParamInterface<Misuse> {};

TEST_P(RefusalTest, RefusesAtTheCallAndChangesNothing) {
  const Misuse& misuse = GetParam();
  Scene scene;
  const auto before = Snapshot(*scene.world);
  const std::size_t wrappers = FunctionPtrList->Count();
  try {
    misuse.run(scene);
    ADD_FAILURE() << "accepted";
  } catch (const std::invalid_argument& error) {
    const std::string prefix = std::string(misuse.operation) + ": ";
    EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0u) << error.what();
  }
  EXPECT_EQ(Snapshot(*scene.world), before);
  EXPECT_EQ(FunctionPtrList->Count(), wrappers);
  ExpectConsistent(*scene.world);

  scene.world->Update();
  for (const auto& p : {scene.a, scene.b, scene.c})
    EXPECT_TRUE(std::isfinite(p->pos->x) && std::isfinite(p->pos->y)) << "the next step";
}

INSTANTIATE_TEST_SUITE_P(
    NullReferences, RefusalTest,
    ::testing::Values(
        Misuse{"particle without world", "Verlet::Create",
               [](Scene&) { Verlet::Create(nullptr, V(), V(), 1, 1, 0); }},
        Misuse{"particle without position", "Verlet::Create",
               [](Scene& s) { Verlet::Create(s.world, nullptr, V(), 1, 1, 0); }},
        Misuse{"particle without velocity", "Verlet::Create",
               [](Scene& s) { Verlet::Create(s.world, V(), nullptr, 1, 1, 0); }},
        Misuse{"constraint without world", "constraint::Create",
               [](Scene& s) { constraint::Create(nullptr, s.a, s.b, 1, 0, 5); }},
        // With a length given nothing is measured, so the null end would wait for the step.
        Misuse{"constraint without first particle", "constraint::Create",
               [](Scene& s) { constraint::Create(s.world, nullptr, s.b, 1, 0, 5); }},
        Misuse{"constraint without second particle", "constraint::Create",
               [](Scene& s) { constraint::Create(s.world, s.a, nullptr, 1, 0, 5); }},
        Misuse{"constraint without either particle, measured", "constraint::Create",
               [](Scene& s) { constraint::Create(s.world, nullptr, nullptr, 1, 0, -1); }},
        Misuse{"velocity set to the null object", "Verlet::SetVelocity",
               [](Scene& s) { s.a->SetVelocity(nullptr); }},
        Misuse{"null step callback", "PhysicsWorld::AddProperty",
               [](Scene& s) { s.world->AddProperty(nullptr); }},
        Misuse{"null init callback", "PhysicsWorld::AddPropertyInit",
               [](Scene& s) { s.world->AddPropertyInit(nullptr); }}),
    testing_support::NameFromWhat());

Misuse ElasticityAtCreation(std::string what, float elasticity) {
  return {"create with elasticity " + what, "constraint::Create",
          [elasticity](Scene& s) { constraint::Create(s.world, s.a, s.c, elasticity, 0, -1); }};
}
Misuse ElasticitySet(std::string what, float elasticity) {
  return {"set elasticity " + what, "constraint::SetElasticity",
          [elasticity](Scene& s) { s.ab->SetElasticity(elasticity); }};
}
Misuse Masses(std::string what, float first, float second) {
  return {"masses " + what, "constraint::Create", [first, second](Scene& s) {
            constraint::Create(s.world, Loose(first), Loose(second), 1, 0, 5);
          }};
}

INSTANTIATE_TEST_SUITE_P(
    Divisors, RefusalTest,
    ::testing::Values(ElasticityAtCreation("0", 0.0f), ElasticityAtCreation("minus 0", -0.0f),
                      ElasticityAtCreation("smallest subnormal", 0x1p-149f),
                      ElasticityAtCreation("largest subnormal", kLargestSubnormal),
                      ElasticityAtCreation("negative subnormal", -0x1p-140f),
                      ElasticitySet("0", 0.0f), ElasticitySet("subnormal", 1e-40f),
                      ElasticitySet("negative largest subnormal", -kLargestSubnormal),
                      Masses("0 and 0", 0, 0), Masses("1 and minus 1", 1, -1),
                      Masses("minus 0 and minus 0", -0.0f, -0.0f),
                      Masses("subnormals of opposite signs", 0x1p-149f, -0x1p-149f),
                      Misuse{"one particle of mass 0 at both ends", "constraint::Create",
                             [](Scene& s) {
                               const auto p = Loose(0);
                               constraint::Create(s.world, p, p, 1, 0, -1);
                             }}),
    testing_support::NameFromWhat());

Misuse Target(std::string what, float x, float y) {
  return {"position at " + what, "Verlet::Position", [x, y](Scene& s) { s.a->Position(x, y); }};
}

INSTANTIATE_TEST_SUITE_P(Targets, RefusalTest,
                         ::testing::Values(Target("NaN x", std::nanf(""), 0),
                                           Target("infinite y", 0, kInf),
                                           Target("minus infinity in both", -kInf, -kInf),
                                           Target("NaN y beside a far x", 1e30f, -std::nanf(""))),
                         testing_support::NameFromWhat());

// The arrays are public fields: one left without the free slot that an add stores into makes
// the add fail, and the creation with it, which must then leave no trace in the list.
TEST_F(RefusalTest, CreationThatTheArrayCannotTakeLeavesTheWorldAsItWas) {
  struct Case {
    std::string what;
    std::function<Array&(Scene&)> array;
    std::function<void(Scene&)> create;
  };
  const Case cases[] = {
      {"particle", [](Scene& s) -> Array& { return *s.world->VerletArray; },
       [](Scene& s) { Verlet::Create(s.world, V(), V(), 1, 1, 0); }},
      {"constraint", [](Scene& s) -> Array& { return *s.world->ConstraintArray; },
       [](Scene& s) { constraint::Create(s.world, s.a, s.c, 1, 0, -1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    Array& full = c.array(scene);
    full.a = full.a->CopyOfLength(full.last);
    const auto before = Snapshot(*scene.world);
    EXPECT_THROW(c.create(scene), std::out_of_range);
    EXPECT_EQ(Snapshot(*scene.world), before);
    ExpectConsistent(*scene.world);
  }
}

// The edges next to the refused values are taken as given: NaN asks for the rest length, and
// the smallest normal float keeps the reciprocal within range.
TEST_F(RefusalTest, KeepsTheElasticitiesAndMassesNextToTheRefusedOnes) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  Scene scene;
  for (float elasticity : {kSmallestNormal, -kSmallestNormal, -1.0f, kInf, kNaN}) {
    SCOPED_TRACE(elasticity);
    const auto made = constraint::Create(scene.world, scene.a, scene.c, elasticity, 0, -1);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(made->elasticity),
              std::bit_cast<std::uint32_t>(elasticity));
    EXPECT_EQ(scene.ab->SetElasticity(elasticity), 0);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(scene.ab->elasticity),
              std::bit_cast<std::uint32_t>(elasticity));
  }
  for (const auto& [first, second] : {std::pair{0.0f, 1.0f}, {0x1p-149f, 0.0f}, {-1.0f, 3.0f}}) {
    const auto made = constraint::Create(scene.world, Loose(first), Loose(second), 1, 0, 5);
    EXPECT_EQ(made->index, scene.world->ConstraintArray->last - 1);
  }
  ExpectConsistent(*scene.world);
}

}  // namespace
