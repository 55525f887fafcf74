#include "engine/physics_world.h"

#include "engine/arguments.h"
#include "engine/constraint.h"
#include "engine/verlet.h"

namespace verlet2d {
namespace {

constexpr std::int32_t kInitialSlots = 100;
constexpr std::int32_t kDefaultIterations = 10;

void Register(const Ref<ObjectList>& field, const char* name, WorldCallback callback,
              const char* operation) {
  RequireNotNull(callback, operation, "callback");
  ObjectList& wrappers = Required(FunctionPtrList, operation, "FunctionPtrList");
  ObjectList& callbacks = Required(field, operation, name);
  auto wrapper = std::make_shared<FunctionPtr>();
  wrapper->func = callback;
  wrappers.Append(wrapper);
  callbacks.Append(wrapper);
}

// Takes the first wrapper of callback out of this very list; a callback never registered
// there leaves the list as it was.
void Unregister(const Ref<ObjectList>& field, const char* name, WorldCallback callback,
                const char* operation) {
  Required(FunctionPtrList, operation, "FunctionPtrList");
  ObjectList& callbacks = Required(field, operation, name);
  if (auto wrapper = FirstWrapperIn(callbacks, callback))
    callbacks.Remove(wrapper);
}

// Holds the list for the whole walk, so a callback that replaces the world's list field
// cannot free the list being walked.
void RunAll(const Ref<ObjectList>& field, const char* name, const Ref<PhysicsWorld>& world,
            const char* operation) {
  Required(field, operation, name);
  const Ref<ObjectList> callbacks = field;
  callbacks->ForEach([&](const Ref<platform::Object>& element) {
    if (auto wrapper = platform::Downcast<FunctionPtr>(element))
      wrapper->func(world);
  });
}

}  // namespace

Ref<PhysicsWorld> PhysicsWorld::Create(float width, float height, std::int32_t /*unused*/) {
  // Both lists first, so that a refusal leaves no wrapper or world behind.
  ObjectList& worlds = Required(WorldList, "PhysicsWorld::Create", "WorldList");
  Required(FunctionPtrList, "PhysicsWorld::Create", "FunctionPtrList");
  auto world = std::make_shared<PhysicsWorld>();
  world->Width = width;
  world->Height = height;
  world->PropertiesInit = std::make_shared<ObjectList>();
  world->Properties = std::make_shared<ObjectList>();
  world->VerletList = std::make_shared<ObjectList>();
  world->VerletArray = Array::Create(kInitialSlots);
  world->ConstraintList = std::make_shared<ObjectList>();
  world->ConstraintArray = Array::Create(kInitialSlots);
  world->ForceList = std::make_shared<ObjectList>();
  world->PhysicsBodies = std::make_shared<ObjectList>();
  world->CONSTRAINT_ITERATIONS = kDefaultIterations;
  // This order makes a step: relax every constraint, then integrate every particle.
  world->AddProperty(&constraint::Update);
  world->AddProperty(&Verlet::Update);
  worlds.Append(world);
  return world;
}

std::int32_t PhysicsWorld::AddProperty(WorldCallback callback) {
  Register(Properties, "Properties", callback, "PhysicsWorld::AddProperty");
  return 0;
}

std::int32_t PhysicsWorld::RemoveProperty(WorldCallback callback) {
  Unregister(Properties, "Properties", callback, "PhysicsWorld::RemoveProperty");
  return 0;
}

std::int32_t PhysicsWorld::AddPropertyInit(WorldCallback callback) {
  Register(PropertiesInit, "PropertiesInit", callback, "PhysicsWorld::AddPropertyInit");
  return 0;
}

std::int32_t PhysicsWorld::RemovePropertyInit(WorldCallback callback) {
  Unregister(PropertiesInit, "PropertiesInit", callback, "PhysicsWorld::RemovePropertyInit");
  return 0;
}

std::int32_t PhysicsWorld::Update() {
  RunAll(Properties, "Properties", shared_from_this(), "PhysicsWorld::Update");
  return 0;
}

std::int32_t PhysicsWorld::Init() {
  RunAll(PropertiesInit, "PropertiesInit", shared_from_this(), "PhysicsWorld::Init");
  return 0;
}

}  // namespace verlet2d
