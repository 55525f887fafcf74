#include "engine/function_ptr.h"

namespace verlet2d {

Ref<FunctionPtr> FindFunctionPtr(WorldCallback callback) {
  Ref<FunctionPtr> found;
  FunctionPtrList->ForEach([&](const Ref<platform::Object>& element) {
    if (found)
      return;
    auto wrapper = platform::Downcast<FunctionPtr>(element);
    if (wrapper && wrapper->func == callback)
      found = wrapper;
  });
  return found;
}

}  // namespace verlet2d
