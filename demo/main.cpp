// The demo: a square of four particles and six constraints in an 800 x 600 window, stepped
// and drawn once a frame until Escape is held down.
#include <memory>

#include "demo/scene.h"
#include "engine/function_ptr.h"
#include "engine/physics_world.h"
#include "platform/draw.h"
#include "platform/object_list.h"
#include "platform/sdl/window.h"

namespace {

constexpr int kEscape = 27;

int RunDemo() {
  verlet2d::WorldList = std::make_shared<platform::ObjectList>();
  platform::OpenWindow(800, 600, 0, 60);
  verlet2d::FunctionPtrList = std::make_shared<platform::ObjectList>();
  const demo::Scene scene = demo::BuildScene();

  while (!platform::KeyDown(kEscape)) {
    platform::Clear();
    scene.world->Update();
    platform::Present();
  }
  return 0;
}

}  // namespace

int main() {
  return RunDemo();
}
