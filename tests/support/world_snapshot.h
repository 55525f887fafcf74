// What a world holds, for tests of refused or interrupted operations: a snapshot to compare
// before and after, and a check that the world's two views of its members agree.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/contents.h"

namespace testing_support {

// Who belongs to the world, where, and which callbacks it runs: what every refused operation
// leaves as it was, also one refused for a member whose state it cannot read.
struct Membership {
  ObjectRefs particle_list, particle_slots, constraint_list, constraint_slots;
  std::int32_t particle_last = 0, constraint_last = 0;
  ObjectRefs properties, properties_init;
  std::vector<std::int32_t> indices;  // per listed member

  bool operator==(const Membership&) const = default;
};

struct WorldSnapshot {
  Membership membership;
  // Per listed member, the state a refused call might have touched (as bits, so that NaN
  // compares equal to itself).
  std::vector<std::uint32_t> state;
  ObjectRefs accvels;

  bool operator==(const WorldSnapshot&) const = default;
};

inline void AddBits(std::vector<std::uint32_t>& out, std::initializer_list<float> values) {
  for (float value : values) out.push_back(std::bit_cast<std::uint32_t>(value));
}

template <class Member>
void AddIndices(std::vector<std::int32_t>& out, const ObjectRefs& members) {
  for (const auto& object : members) out.push_back(platform::Downcast<Member>(object)->index);
}

inline Membership MembershipOf(const verlet2d::PhysicsWorld& world) {
  Membership m;
  m.particle_list = Contents(*world.VerletList);
  m.particle_slots = Slots(*world.VerletArray->a);
  m.particle_last = world.VerletArray->last;
  m.constraint_list = Contents(*world.ConstraintList);
  m.constraint_slots = Slots(*world.ConstraintArray->a);
  m.constraint_last = world.ConstraintArray->last;
  m.properties = Contents(*world.Properties);
  m.properties_init = Contents(*world.PropertiesInit);
  AddIndices<verlet2d::Verlet>(m.indices, m.particle_list);
  AddIndices<verlet2d::constraint>(m.indices, m.constraint_list);
  return m;
}

inline WorldSnapshot Snapshot(const verlet2d::PhysicsWorld& world) {
  WorldSnapshot s;
  s.membership = MembershipOf(world);
  for (const auto& object : s.membership.particle_list) {
    const auto p = platform::Downcast<verlet2d::Verlet>(object);
    AddBits(s.state, {p->pos->x, p->pos->y, p->oldpos->x, p->oldpos->y, p->mass});
    s.accvels.push_back(p->accvel);
  }
  for (const auto& object : s.membership.constraint_list) {
    const auto c = platform::Downcast<verlet2d::constraint>(object);
    AddBits(s.state, {c->elasticity, c->OriginalLength});
  }
  return s;
}

// Each listed member stands at the slot its index names, the used slots hold exactly the
// listed members, and every slot from last on holds the null object.
template <class Member>
void ExpectAgree(platform::ObjectList& list, const verlet2d::Array& array, const char* what) {
  const ObjectRefs listed = Contents(list);
  ASSERT_EQ(static_cast<std::int32_t>(listed.size()), array.last) << what;
  for (const auto& object : listed) {
    const auto member = platform::Downcast<Member>(object);
    ASSERT_NE(member, nullptr) << what;
    ASSERT_GE(member->index, 0) << what;
    ASSERT_LT(member->index, array.last) << what;
    EXPECT_EQ(array.Getbyindex(member->index), object) << what << ": index " << member->index;
  }
  for (std::int32_t slot = array.last; slot < array.a->Length(); ++slot)
    EXPECT_EQ(array.Getbyindex(slot), nullptr) << what << ": slot " << slot;
}

inline void ExpectConsistent(const verlet2d::PhysicsWorld& world) {
  ExpectAgree<verlet2d::Verlet>(*world.VerletList, *world.VerletArray, "particles");
  ExpectAgree<verlet2d::constraint>(*world.ConstraintList, *world.ConstraintArray, "constraints");
}

}  // namespace testing_support
