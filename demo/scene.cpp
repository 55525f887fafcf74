#include "demo/scene.h"

#include "engine/constraint.h"
#include "engine/vect.h"

namespace demo {

using verlet2d::constraint;
using verlet2d::MakeVect;
using verlet2d::PhysicsWorld;
using verlet2d::Verlet;

Scene BuildScene() {
  Scene scene;
  scene.world = PhysicsWorld::Create(800.0f, 600.0f, 1);
  scene.world->CONSTRAINT_ITERATIONS = 10;

  // The corners of a 100-pixel square; the right-hand pair starts moving apart vertically.
  auto& [top_left, bottom_left, bottom_right, top_right] = scene.particles;
  top_left = Verlet::Create(scene.world, MakeVect(300, 300), MakeVect(0, 0), 1.0f, 1, 0);
  bottom_left = Verlet::Create(scene.world, MakeVect(300, 400), MakeVect(0, 0), 1.0f, 1, 0);
  bottom_right = Verlet::Create(scene.world, MakeVect(400, 400), MakeVect(0, 5), 1.0f, 1, 0);
  top_right = Verlet::Create(scene.world, MakeVect(400, 300), MakeVect(0, -5), 1.0f, 1, 0);

  // Rest lengths are measured (length -1); no break point. One diagonal is stiffer.
  constraint::Create(scene.world, top_left, bottom_left, 20.0f, 0.0f, -1.0f);
  constraint::Create(scene.world, top_left, bottom_right, 20.0f, 0.0f, -1.0f);
  constraint::Create(scene.world, top_left, top_right, 20.0f, 0.0f, -1.0f);
  constraint::Create(scene.world, bottom_left, bottom_right, 20.0f, 0.0f, -1.0f);
  constraint::Create(scene.world, top_right, bottom_left, 10.0f, 0.0f, -1.0f);
  constraint::Create(scene.world, bottom_right, top_right, 20.0f, 0.0f, -1.0f);
  return scene;
}

}  // namespace demo
