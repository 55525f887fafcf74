#include "tests/reliability/scenes.h"

#include <bit>
#include <vector>

#include "engine/constraint.h"
#include "engine/vect.h"
#include "engine/verlet.h"

namespace reliability {

using verlet2d::constraint;
using verlet2d::MakeVect;
using verlet2d::PhysicsWorld;
using verlet2d::Verlet;

platform::Ref<PhysicsWorld> BuildCloth(int side) {
  // With elasticity 20 this grid swings out to infinity within 400 steps, after which the
  // hash could no longer tell one rounding from another; 10 keeps it finite for 1,000 steps.
  constexpr float kElasticity = 10.0f;
  auto world = PhysicsWorld::Create(800.0f, 600.0f, 1);
  std::vector<platform::Ref<Verlet>> grid;
  for (int row = 0; row < side; ++row) {
    for (int col = 0; col < side; ++col) {
      const bool top = row == 0;
      // Fractional velocities, so that the positions soon need every bit of their floats.
      const float vx = top ? 0.0f : (static_cast<float>(col) - 9.5f) * 0.05f;
      const float vy = top ? 0.0f : 0.5f + static_cast<float>(row) * 0.02f;
      grid.push_back(Verlet::Create(world, MakeVect(300.0f + 10.0f * col, 100.0f + 10.0f * row),
                                    MakeVect(vx, vy), 1.0f, top ? 0 : 1, 0));
    }
  }
  for (int row = 0; row < side; ++row) {
    for (int col = 0; col < side; ++col) {
      const auto& here = grid[row * side + col];
      if (col + 1 < side)
        constraint::Create(world, here, grid[row * side + col + 1], kElasticity, 0.0f, -1.0f);
      if (row + 1 < side)
        constraint::Create(world, here, grid[(row + 1) * side + col], kElasticity, 0.0f, -1.0f);
    }
  }
  return world;
}

std::uint64_t HashParticles(const PhysicsWorld& world) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&](float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xffu;
      hash *= 1099511628211ull;
    }
  };
  const auto& particles = *world.VerletArray;
  for (std::int32_t slot = 0; slot < particles.last; ++slot) {
    const auto p = platform::Downcast<Verlet>(particles.Getbyindex(slot));
    for (const auto* v : {p->pos.get(), p->oldpos.get(), p->vel.get()}) {
      mix(v->x);
      mix(v->y);
    }
  }
  return hash;
}

}  // namespace reliability
