// PhysicsWorld: the record every particle and constraint belongs to, and the ordered lists of
// callbacks whose run is one step of the world (Update) or its initialisation (Init).
//
// One thread: every world shares the program-wide lists (WorldList, FunctionPtrList) and the
// per-class pools that its members are allocated from, none of which is guarded, so the engine
// must be used from one thread only, even by worlds that share nothing else.
//
// A world made by the constructor alone has none of its lists and arrays: the operations that
// need one refuse with std::logic_error naming it, until it is set.
#pragma once

#include <cstdint>

#include "engine/function_ptr.h"
#include "engine/object_array.h"
#include "platform/object.h"
#include "platform/object_list.h"

namespace verlet2d {

using platform::ObjectList;
using platform::Ref;

class PhysicsWorld : public platform::Object, public std::enable_shared_from_this<PhysicsWorld> {
 public:
  // Size; stored, never read.
  float Width = 0.0f;
  float Height = 0.0f;

  // Members: each particle and constraint stands once in its list (creation order) and at
  // slot index of its Array (packed; the step walks these).
  Ref<ObjectList> VerletList;
  Ref<Array> VerletArray;
  Ref<ObjectList> ConstraintList;
  Ref<Array> ConstraintArray;

  // Relaxation passes per step.
  std::int32_t CONSTRAINT_ITERATIONS = 0;

  // Stored and never acted on: no forces or gravity are applied.
  Ref<ObjectList> ForceList;
  Ref<ObjectList> PhysicsBodies;
  float gravityx = 0.0f;
  float gravityy = 0.0f;

  // Wrappers of the init callbacks (run by Init) and the per-step callbacks (run by Update),
  // in registration order.
  Ref<ObjectList> PropertiesInit;
  Ref<ObjectList> Properties;

  // A world with its lists and arrays, 10 relaxation passes, constraint::Update and then
  // Verlet::Update registered, appended to WorldList. The third argument is not read. Throws
  // std::logic_error, making nothing, until WorldList and FunctionPtrList are set.
  static Ref<PhysicsWorld> Create(float width, float height, std::int32_t unused);

  // Wraps callback in a new FunctionPtr, appends it to FunctionPtrList and to Properties.
  // Throws std::invalid_argument for a null callback, std::logic_error while FunctionPtrList or
  // Properties is not set. Registered during an Update, it runs in
  // that same walk (see Update).
  virtual std::int32_t AddProperty(WorldCallback callback);
  // Takes the first wrapper in Properties whose func is callback out of it; a callback not
  // registered there leaves it as it was. The wrapper stays in FunctionPtrList.
  virtual std::int32_t RemoveProperty(WorldCallback callback);
  // As AddProperty and RemoveProperty, for PropertiesInit.
  virtual std::int32_t AddPropertyInit(WorldCallback callback);
  virtual std::int32_t RemovePropertyInit(WorldCallback callback);
  // Runs every callback of Properties, in order, with this world. Errors pass through. The
  // walk reaches wrappers appended while it runs, so a callback that registers itself again
  // at every call makes Update endless.
  virtual std::int32_t Update();
  // The same for PropertiesInit.
  virtual std::int32_t Init();
};

// Every world that PhysicsWorld::Create made, in order of making. Holds the null object until
// the program sets it to a list, which must happen before the first world is made (Create
// refuses with std::logic_error before that). Never pruned: every world made, with all its
// members, stays until the process ends or the program drops the list, so memory grows with
// each world made.
inline Ref<ObjectList> WorldList;

}  // namespace verlet2d
