// FunctionPtr: the wrapper that lets a world callback stand in an object list, and the
// program-wide list of every wrapper ever made.
#pragma once

#include <cstdint>

#include "platform/null_function.h"
#include "platform/object.h"
#include "platform/object_list.h"

namespace verlet2d {

using platform::Ref;

class PhysicsWorld;

// A plain function run once per step (or per Init) with the world; returns 0 by convention,
// and its result is ignored. Two callbacks are the same when they are the same function.
using WorldCallback = std::int32_t (*)(const Ref<PhysicsWorld>& world);

class FunctionPtr final : public platform::Object {
 public:
  // The wrapped callback; until a registration sets it, the null function, which raises
  // "Attempt to call uninitialized function pointer".
  WorldCallback func = &platform::NullFunction<std::int32_t, const Ref<PhysicsWorld>&>;
};

// Every wrapper that a registration made, in order of making; never pruned, so it grows with
// each registration until the process ends or the program drops it, also after the wrapper's
// removal and its world's end. Holds the null object until the program sets it to a list, which
// must happen before the first registration, removal or lookup (they refuse with
// std::logic_error before that). Shared by every world, from one thread.
inline Ref<platform::ObjectList> FunctionPtrList;

// The first live wrapper in list whose func is callback, or the null object.
Ref<FunctionPtr> FirstWrapperIn(platform::ObjectList& list, WorldCallback callback);

// The first wrapper in FunctionPtrList whose func is callback, or the null object: the first
// ever made for it, in any world, whether or not it is still registered.
Ref<FunctionPtr> FindFunctionPtr(WorldCallback callback);

}  // namespace verlet2d
