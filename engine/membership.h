// How a particle or a constraint enters its world, and how it leaves it: on leaving, the last
// member of the world's array takes the freed slot and records it there, and the member leaves
// the world's list. Its own index and pworld stay as they were.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/object_array.h"
#include "platform/object.h"
#include "platform/object_list.h"

namespace verlet2d {

// Enters a new member at the end of the world's list and then at the next slot of its array,
// recording the slot in its index. When the array cannot take it, the list entry goes again,
// so that a creation that fails leaves the world as it was.
template <class Member>
void EnterWorld(const platform::Ref<Member>& member, Array& slots, platform::ObjectList& list) {
  list.Append(member);
  try {
    member->index = slots.add(member);
  } catch (...) {
    list.Remove(member.get());
    throw;
  }
}

// Refused, loudly and changing nothing: a removal while the world's step walks the members of
// this kind, and a member that is not in its slot (already removed, or never entered), which
// would take another member out of the array and leave the world's two views disagreeing.
template <class Member>
void LeaveWorld(Member& member, Array& slots, platform::ObjectList& list, const char* operation) {
  if (slots.walked()) {
    throw std::logic_error(std::string(operation) +
                           ": the world's step is walking its members of this kind");
  }
  if (slots.Getbyindex(member.index).get() != &member) {
    throw std::logic_error(std::string(operation) +
                           ": this member is not in its world (removed already?)");
  }
  // The array and the list may hold the last references to the member: keep it until both
  // views agree, so that its release, and whatever that runs, comes after.
  const Ref<platform::Object> kept = slots.Getbyindex(member.index);
  if (auto moved = platform::Downcast<Member>(slots.remove(member.index)))
    moved->index = member.index;
  list.Remove(&member);
}

}  // namespace verlet2d
