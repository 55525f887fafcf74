// The floor for the engine's step: the same step, with the same arithmetic, rounding points,
// visiting order and drawing calls, over flat arrays of plain structs. Nothing is shared,
// counted or downcast, so the difference in time is what the object model costs.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/cloth.h"
#include "engine/physics_world.h"

namespace bench {

struct FlatParticle {
  float x, y;
  float oldx, oldy;
  float velx, vely;
  float accx, accy;
  float mass;
  std::uint8_t active;
  bool operator==(const FlatParticle&) const = default;
};

struct FlatConstraint {
  std::int32_t v1, v2;  // slots in FlatWorld::particles
  float elasticity;
  float TargetLength;
  float OriginalLength;
  float BreakPoint;
  float totmass;
  float v1prop;
  float v2prop;
  std::uint8_t setremove;
  bool operator==(const FlatConstraint&) const = default;
};

struct FlatWorld {
  std::vector<FlatParticle> particles;
  std::vector<FlatConstraint> constraints;
  std::int32_t iterations = 0;

  // A copy of world's particles and constraints, in slot order. Needs every constraint's
  // particles to stand in world's VerletArray, at their index.
  static FlatWorld CopyOf(const verlet2d::PhysicsWorld& world);

  // The n x n cloth of MakeCloth, built straight into flat arrays: the same particles and
  // constraints, with rest lengths measured as the engine measures them.
  static FlatWorld Cloth(std::int32_t n);

  // One step: every relaxation pass, then the integration, drawing as the engine does.
  void Step();

  std::vector<Point> Positions() const;

  bool operator==(const FlatWorld&) const = default;
};

}  // namespace bench
