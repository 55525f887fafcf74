/*
 * Looks up a callback's wrapper by a linear scan comparing function pointers.
 */
#include "engine/function_ptr.h"

#include "engine/arguments.h"

namespace verlet2d {

Ref<FunctionPtr> FirstWrapperIn(platform::ObjectList& list, WorldCallback callback) {
  Ref<FunctionPtr> found;
  list.ForEach([&](const Ref<platform::Object>& element) {
    // The callback cannot stop the walk, so this keeps later duplicates from replacing the first
    // match.
    if (found)
      return;
    auto wrapper = platform::Downcast<FunctionPtr>(element);
    if (wrapper && wrapper->func == callback)
      found = wrapper;
  });
  return found;
}

Ref<FunctionPtr> FindFunctionPtr(WorldCallback callback) {
  // Required throws while the list is unset, before a reference to it is formed.
  return FirstWrapperIn(Required(FunctionPtrList, "FindFunctionPtr", "FunctionPtrList"), callback);
}

}  // namespace verlet2d
