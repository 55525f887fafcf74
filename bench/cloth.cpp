/*
 * Builds the cloth in the engine, and reads or rewrites the motion of its particles. The layout
 * comes from ClothParticleAt and ForEachClothTie, which FlatWorld::Cloth uses too, so a change to
 * either reaches both cloths alike. Walks over a world's particles go in slot order, which lets a
 * MotionSnapshot match its entries to particles by position alone.
 */
#include "bench/cloth.h"

#include "engine/constraint.h"
#include "engine/function_ptr.h"
#include "engine/vect.h"
#include "engine/verlet.h"

namespace bench {

using verlet2d::constraint;
using verlet2d::MakeVect;
using verlet2d::PhysicsWorld;
using verlet2d::Ref;
using verlet2d::Verlet;

namespace {

constexpr float kSpacing = 10.0f;
// Passed as the length of a constraint to have the engine measure it from the particles'
// positions.
constexpr float kMeasuredLength = -1.0f;

// Multiples of 1/8 between -0.5 and 0.5: enough motion to exercise every correction, small
// enough that the cloth stays a cloth over many steps.
float SmallVelocity(std::int32_t seed) {
  // The remainder runs from 0 to 8 for the non-negative seeds used here. Row 0, column 1 gives
  // seeds 7 and 11, so remainders 7 and 2 and the velocity (0.375, -0.25).
  return static_cast<float>(seed % 9 - 4) * 0.125f;
}

Point Of(const verlet2d::Vect& v) {
  return {v.x, v.y};
}

template <class Visit>
void ForEachParticle(const PhysicsWorld& world, Visit&& visit) {
  const verlet2d::Array& particles = *world.VerletArray;
  for (std::int32_t j = 0; j < particles.last; ++j)
    visit(static_cast<const Verlet&>(*particles.Getbyindex(j)));
}

}  // namespace

void ResetEngineLists() {
  verlet2d::WorldList = std::make_shared<platform::ObjectList>();
  verlet2d::FunctionPtrList = std::make_shared<platform::ObjectList>();
}

ClothParticle ClothParticleAt(std::int32_t row, std::int32_t col) {
  return {{static_cast<float>(col) * kSpacing, static_cast<float>(row) * kSpacing},
          {SmallVelocity(col * 7 + row * 13), SmallVelocity(col * 11 + row * 5)}};
}

Ref<PhysicsWorld> MakeCloth(std::int32_t n) {
  auto world =
      PhysicsWorld::Create(static_cast<float>(n) * kSpacing, static_cast<float>(n) * kSpacing, 0);
  world->CONSTRAINT_ITERATIONS = kClothIterations;
  std::vector<Ref<Verlet>> grid;
  grid.reserve(static_cast<std::size_t>(n) * n);
  for (std::int32_t row = 0; row < n; ++row) {
    for (std::int32_t col = 0; col < n; ++col) {
      const ClothParticle p = ClothParticleAt(row, col);
      auto pos = MakeVect(p.pos.x, p.pos.y);
      auto vel = MakeVect(p.vel.x, p.vel.y);
      grid.push_back(Verlet::Create(world, pos, vel, kClothMass, 1, 0));
    }
  }
  // grid was filled row by row, so a tie's places index it directly: for n = 3, particle 4 is tied
  // to 5, then to 7.
  ForEachClothTie(n, [&](std::int32_t first, std::int32_t second) {
    constraint::Create(world, grid[first], grid[second], kClothElasticity, 0.0f, kMeasuredLength);
  });
  return world;
}

std::int64_t VisitsPerStep(const PhysicsWorld& world) {
  // Widened before multiplying, so that the product is formed in 64 bits.
  return static_cast<std::int64_t>(world.CONSTRAINT_ITERATIONS) * world.ConstraintArray->last;
}

std::vector<Point> Positions(const PhysicsWorld& world) {
  std::vector<Point> out;
  ForEachParticle(world, [&](const Verlet& p) { out.push_back(Of(*p.pos)); });
  return out;
}

MotionSnapshot::MotionSnapshot(const PhysicsWorld& world) {
  ForEachParticle(world, [&](const Verlet& p) {
    particles_.push_back({Of(*p.pos), Of(*p.oldpos), Of(*p.vel), Of(*p.accvel)});
  });
}

void MotionSnapshot::Restore(PhysicsWorld& world) const {
  // Advances in step with the walk and is not checked against the end, so a world with more
  // particles than the snapshot would read past it.
  auto motion = particles_.begin();
  ForEachParticle(world, [&](const Verlet& p) {
    p.pos->set(motion->pos.x, motion->pos.y);
    p.oldpos->set(motion->oldpos.x, motion->oldpos.y);
    p.vel->set(motion->vel.x, motion->vel.y);
    p.accvel->set(motion->accvel.x, motion->accvel.y);
    ++motion;
  });
}

}  // namespace bench
