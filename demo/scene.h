// The demo's scene: one world holding a square of four particles tied by its four sides and
// both diagonals.
#pragma once

#include <array>

#include "engine/physics_world.h"
#include "engine/verlet.h"

namespace demo {

struct Scene {
  verlet2d::Ref<verlet2d::PhysicsWorld> world;
  std::array<verlet2d::Ref<verlet2d::Verlet>, 4> particles;
};

// Makes the world (800 x 600), sets 10 relaxation passes, then creates the particles and the
// constraints. WorldList and FunctionPtrList must already hold lists.
Scene BuildScene();

}  // namespace demo
