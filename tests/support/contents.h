// What a list or an array holds, as a vector of references, for comparing with what a test
// expects (identity, in order).
#pragma once

#include <vector>

#include "platform/fixed_object_array.h"
#include "platform/object.h"
#include "platform/object_list.h"

namespace testing_support {

using ObjectRefs = std::vector<platform::Ref<platform::Object>>;

// The live entries of the list, in order.
inline ObjectRefs Contents(platform::ObjectList& list) {
  ObjectRefs out;
  list.ForEach([&](const platform::Ref<platform::Object>& object) { out.push_back(object); });
  return out;
}

// Every slot of the object array, in order.
inline ObjectRefs Slots(const platform::FixedObjectArray& array) {
  ObjectRefs out;
  for (std::int32_t i = 0; i < array.Length(); ++i) out.push_back(array.Get(i));
  return out;
}

// Plain objects with identity, for filling lists and arrays.
inline ObjectRefs MakeObjects(int n) {
  ObjectRefs out;
  for (int i = 0; i < n; ++i) out.push_back(std::make_shared<platform::Object>());
  return out;
}

}  // namespace testing_support
