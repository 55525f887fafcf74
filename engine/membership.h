// How a particle or a constraint leaves its world: the last member of the world's array takes
// the freed slot and records it there, and the member leaves the world's list. Its own index
// and pworld stay as they were.
#pragma once

#include <stdexcept>

#include "engine/object_array.h"
#include "platform/object.h"
#include "platform/object_list.h"

namespace verlet2d {

// A member that is not in its slot (already removed, or never entered) would take another
// member out of the array and leave the world's two views disagreeing: refuse it, loudly.
template <class Member>
void LeaveWorld(Member& member, Array& slots, platform::ObjectList& list) {
  if (slots.Getbyindex(member.index).get() != &member) {
    throw std::logic_error("remove: this member is not in its world (removed already?)");
  }
  if (auto moved = platform::Downcast<Member>(slots.remove(member.index)))
    moved->index = member.index;
  list.Remove(&member);
}

}  // namespace verlet2d
