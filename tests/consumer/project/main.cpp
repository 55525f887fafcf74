// Builds a world through the engine's public headers alone and steps it: two particles moving
// apart, held at their rest length by one constraint.
#include <cstdio>
#include <memory>

#include "engine/constraint.h"
#include "engine/function_ptr.h"
#include "engine/physics_world.h"
#include "engine/vect.h"
#include "engine/verlet.h"
#include "platform/object_list.h"

int main() {
  using namespace verlet2d;
  WorldList = std::make_shared<platform::ObjectList>();
  FunctionPtrList = std::make_shared<platform::ObjectList>();
  const auto world = PhysicsWorld::Create(800.0f, 600.0f, 1);
  const auto left = Verlet::Create(world, MakeVect(100, 100), MakeVect(-1, 0), 1.0f, 1, 0);
  const auto right = Verlet::Create(world, MakeVect(200, 100), MakeVect(1, 0), 1.0f, 1, 0);
  constraint::Create(world, left, right, 1.0f, 0.0f, -1.0f);
  for (int step = 0; step < 10; ++step) world->Update();
  const float gap = right->pos->x - left->pos->x;
  std::printf("gap after 10 steps: %g\n", gap);
  return gap > 90.0f && gap < 110.0f ? 0 : 1;
}
