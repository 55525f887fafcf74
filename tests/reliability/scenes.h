// The cloth grid that the determinism check steps beside the demo's scene, and the hash of a
// world's particles.
#pragma once

#include <cstdint>

#include "engine/physics_world.h"

namespace reliability {

// A side x side grid, 10 apart, each particle linked to its right and lower neighbours
// (elasticity 10, rest length measured at creation). The top row is held by the constraints'
// flags and at rest; the rest of the grid starts moving down and apart. Needs the
// program-wide lists.
platform::Ref<verlet2d::PhysicsWorld> BuildCloth(int side);

// FNV-1a over the bits of pos, oldpos and vel of every particle, in slot order.
std::uint64_t HashParticles(const verlet2d::PhysicsWorld& world);

}  // namespace reliability
