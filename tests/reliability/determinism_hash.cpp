// Prints a hash of every particle coordinate's bits after the demo's scene has run 36,000
// steps and a cloth grid 1,000 steps. Every build must print the same lines: the release,
// -O0, clang and sanitizer builds are compared with each other and with the committed
// expected output.
#include <cinttypes>
#include <cstdio>

#include "demo/scene.h"
#include "engine/function_ptr.h"
#include "engine/physics_world.h"
#include "tests/reliability/scenes.h"

namespace {

void Report(const char* name, const verlet2d::PhysicsWorld& world, int steps) {
  const auto& particles = *world.VerletArray;
  const auto last = platform::Downcast<verlet2d::Verlet>(particles.Getbyindex(particles.last - 1));
  std::printf("%s after %d steps: %016" PRIx64 " (last particle at %.9g, %.9g)\n", name, steps,
              reliability::HashParticles(world), last->pos->x, last->pos->y);
}

}  // namespace

int main() {
  verlet2d::WorldList = std::make_shared<platform::ObjectList>();
  verlet2d::FunctionPtrList = std::make_shared<platform::ObjectList>();

  constexpr int kSceneSteps = 36000;
  auto scene = demo::BuildScene();
  for (int step = 0; step < kSceneSteps; ++step) scene.world->Update();
  Report("demo scene", *scene.world, kSceneSteps);

  constexpr int kClothSteps = 1000;
  auto cloth = reliability::BuildCloth(20);
  for (int step = 0; step < kClothSteps; ++step) cloth->Update();
  Report("cloth 20x20", *cloth, kClothSteps);
  return 0;
}
