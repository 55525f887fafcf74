// Two particles tied at their distance by a constraint, one of them set moving, stepped ten times.
#include <cstdio>
#include <memory>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"

int main() {
  using namespace verlet2d;
  // The program-wide lists of worlds and of callbacks: both must be set before the first world.
  WorldList = std::make_shared<ObjectList>();
  FunctionPtrList = std::make_shared<ObjectList>();

  const auto world = PhysicsWorld::Create(800, 600, 0);
  // At (100, 100) and (200, 100), mass 1, active: the right one moves 5 a step downwards.
  const auto left = Verlet::Create(world, MakeVect(100, 100), MakeVect(0, 0), 1, 1, 0);
  const auto right = Verlet::Create(world, MakeVect(200, 100), MakeVect(0, 5), 1, 1, 0);
  // Elasticity 1, no break point, and a negative length: the rest length is their distance now.
  constraint::Create(world, left, right, 1, 0, -1);

  for (int step = 0; step < 10; ++step) world->Update();
  std::printf("left at (%g, %g), right at (%g, %g)\n", left->pos->x, left->pos->y, right->pos->x,
              right->pos->y);
  return 0;
}
