// The cloth used to measure the engine's step at scale: an n x n grid of particles, each tied
// to its right and lower neighbours, built through the engine's creation functions.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics_world.h"
#include "platform/draw.h"

namespace bench {

// A draw target that discards every call, so that a step pays for the routing of its drawing
// but not for any picture.
class DiscardingTarget final : public platform::DrawTarget {
 public:
  void Clear() override {}
  void Line(float, float, float, float) override {}
  void FillOval(float, float, float, float) override {}
  void Present() override {}
};

// Sets the engine's program-wide lists to new, empty ones, as a program must before it makes
// its first world.
void ResetEngineLists();

struct Point {
  float x;
  float y;
  bool operator==(const Point&) const = default;
};

// The cloth: n x n particles of mass 1, 10 apart, created row by row with small velocities
// that differ from particle to particle, and 2 n (n - 1) constraints of elasticity 20 at their
// measured length: for each particle in creation order, the one to its right neighbour, then
// the one to its lower neighbour. Ten relaxation passes per step.
inline constexpr float kClothMass = 1.0f;
inline constexpr float kClothElasticity = 20.0f;
inline constexpr std::int32_t kClothIterations = 10;

struct ClothParticle {
  Point pos;
  Point vel;
};

// The particle of the cloth's row and column.
ClothParticle ClothParticleAt(std::int32_t row, std::int32_t col);

// Calls tie(first, second) for every constraint of the n x n cloth in creation order, with its
// particles' places in creation order (row * n + col).
template <class Tie>
void ForEachClothTie(std::int32_t n, Tie&& tie) {
  for (std::int32_t row = 0; row < n; ++row) {
    for (std::int32_t col = 0; col < n; ++col) {
      const std::int32_t at = row * n + col;
      if (col + 1 < n)
        tie(at, at + 1);
      if (row + 1 < n)
        tie(at, at + n);
    }
  }
}

// The cloth built through the engine's creation functions, in a new world.
verlet2d::Ref<verlet2d::PhysicsWorld> MakeCloth(std::int32_t n);

// Number of constraint visits in one step of world.
std::int64_t VisitsPerStep(const verlet2d::PhysicsWorld& world);

// The position of every particle of world, in slot order.
std::vector<Point> Positions(const verlet2d::PhysicsWorld& world);

// The cloth's motion grows from step to step until it overflows, a few hundred steps on, so
// the benchmarks time episodes of kEpisodeSteps steps from the start, where the velocities stay
// below about one spacing in ten per step.
inline constexpr int kEpisodeSteps = 50;

// The four vectors of every particle of a world, to put it back where it was. The constraints'
// per-step fields need no keeping: each step's first pass sets them before they are read.
class MotionSnapshot {
 public:
  explicit MotionSnapshot(const verlet2d::PhysicsWorld& world);
  // Needs the same particles in the same slots as when the snapshot was taken.
  void Restore(verlet2d::PhysicsWorld& world) const;

 private:
  struct Motion {
    Point pos, oldpos, vel, accvel;
  };
  std::vector<Motion> particles_;
};

}  // namespace bench
