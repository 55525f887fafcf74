// Particles as records: creation keeps the caller's position and velocity vectors, derives
// oldpos and accvel, stores the flags as given and enters the particle into its world.
#include "engine/verlet.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/physics_world.h"
#include "tests/support/contents.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/expect_vect.h"
#include "tests/support/recording_target.h"

namespace {

using namespace verlet2d;
using testing_support::Contents;
using testing_support::ExpectAt;
using testing_support::ObjectRefs;
using testing_support::Oval;

class VerletTest : public testing_support::CreatedWorldTest {};

TEST_F(VerletTest, CreateKeepsTheGivenVectorsAndStoresTheRestAsGiven) {
  const Ref<Vect> pos = MakeVect(400, 400);
  const Ref<Vect> vel = MakeVect(0, 5);
  const auto p = Verlet::Create(world, pos, vel, 2.5f, 2, 2);

  EXPECT_EQ(p->pos, pos);
  EXPECT_EQ(p->vel, vel);
  ExpectAt(p->oldpos, {400, 395}, "oldpos");
  ExpectAt(p->accvel, {0, 0}, "accvel");
  const std::set<Vect*> vectors{p->pos.get(), p->vel.get(), p->oldpos.get(), p->accvel.get()};
  EXPECT_EQ(vectors.size(), 4u) << "oldpos and accvel are vectors of the particle's own";
  EXPECT_EQ(p->mass, 2.5f);
  EXPECT_EQ(p->active, 2) << "flag bytes are stored without conversion";
  EXPECT_EQ(p->ghost, 2);
  EXPECT_EQ(p->pworld.lock(), world);
  EXPECT_EQ(p->index, 0);
  EXPECT_EQ(Contents(*world->VerletList), (ObjectRefs{p}));
  EXPECT_EQ(world->VerletArray->Getbyindex(0), p);

  // The caller's vector is the particle's position.
  pos->set(10, 20);
  ExpectAt(p->pos, {10, 20}, "pos");
  ExpectAt(p->oldpos, {400, 395}, "oldpos");
}

TEST_F(VerletTest, ParticlesTakeSlotsInCreationOrderAcrossGrowth) {
  ObjectRefs created;
  for (int i = 0; i < 150; ++i) {
    const auto p = Verlet::Create(world, MakeVect(i, 0), MakeVect(0, 0), 1, 1, 0);
    EXPECT_EQ(p->index, i);
    created.push_back(p);
  }
  EXPECT_EQ(Contents(*world->VerletList), created);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(world->VerletArray->Getbyindex(i), created[i]);
  EXPECT_EQ(world->VerletArray->a->Length(), 200);
}

TEST_F(VerletTest, OneVectorAsPositionAndVelocityIsOverwrittenByTheVelocity) {
  const Ref<Vect> v = MakeVect(3, 4);
  const auto p = Verlet::Create(world, v, v, 1, 1, 0);
  EXPECT_EQ(p->pos, p->vel);
  ExpectAt(p->oldpos, {0, 0}, "oldpos");
  Verlet::Update(world);
  // vel = (3, 4) - (0, 0) goes into the shared vector, which then has itself added.
  ExpectAt(p->oldpos, {3, 4}, "oldpos");
  ExpectAt(v, {6, 8}, "the shared vector");
}

TEST_F(VerletTest, OneVectorAsTwoPositionsMovesWithEachTurnAndEachDiscShowsItsOwnTurn) {
  const Ref<Vect> shared = MakeVect(0, 0);
  const auto first = Verlet::Create(world, shared, MakeVect(1, 0), 1, 1, 0);
  const auto second = Verlet::Create(world, shared, MakeVect(0, 2), 1, 1, 0);
  testing_support::RecordingTarget target;
  Verlet::Update(world);
  // The first turn moves the shared position to (1, 0); the second starts from there with
  // its own oldpos (0, -2) and moves it on by (1, 2).
  ExpectAt(shared, {2, 2}, "the shared position");
  ExpectAt(first->vel, {1, 0}, "vel");
  ExpectAt(second->vel, {1, 2}, "vel");
  ExpectAt(second->oldpos, {1, 0}, "oldpos");
  EXPECT_EQ(target.calls, (std::vector{Oval(-2, -3, 6, 6), Oval(-1, -1, 6, 6)}));
}

}  // namespace
