// The scenes that the long run and the determinism check step: the demo's square, built as
// the demo program builds it, and a cloth grid.
#pragma once

#include <array>
#include <cstdint>

#include "engine/physics_world.h"
#include "engine/verlet.h"

namespace reliability {

struct DemoScene {
  platform::Ref<verlet2d::PhysicsWorld> world;
  std::array<platform::Ref<verlet2d::Verlet>, 4> particles;
};

// The demo's world: four particles at the corners of a 100-pixel square, two of them moving,
// linked by the four sides and both diagonals. Needs the program-wide lists.
DemoScene BuildDemoScene();

// A side x side grid, 10 apart, each particle linked to its right and lower neighbours
// (elasticity 10, rest length measured at creation). The top row is held by the constraints'
// flags and at rest; the rest of the grid starts moving down and apart. Needs the
// program-wide lists.
platform::Ref<verlet2d::PhysicsWorld> BuildCloth(int side);

// FNV-1a over the bits of pos, oldpos and vel of every particle, in slot order.
std::uint64_t HashParticles(const verlet2d::PhysicsWorld& world);

}  // namespace reliability
