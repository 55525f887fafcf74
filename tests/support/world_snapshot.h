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

struct WorldSnapshot {
  ObjectRefs particle_list, particle_slots, constraint_list, constraint_slots;
  std::int32_t particle_last = 0, constraint_last = 0;
  ObjectRefs properties, properties_init;
  // Per listed member: its index, and the state a refused call might have touched (as bits,
  // so that NaN compares equal to itself).
  std::vector<std::int32_t> indices;
  std::vector<std::uint32_t> state;
  ObjectRefs accvels;

  bool operator==(const WorldSnapshot&) const = default;
};

inline void AddBits(std::vector<std::uint32_t>& out, std::initializer_list<float> values) {
  for (float value : values) out.push_back(std::bit_cast<std::uint32_t>(value));
}

inline WorldSnapshot Snapshot(const verlet2d::PhysicsWorld& world) {
  WorldSnapshot s;
  s.particle_list = Contents(*world.VerletList);
  s.particle_slots = Slots(*world.VerletArray->a);
  s.particle_last = world.VerletArray->last;
  s.constraint_list = Contents(*world.ConstraintList);
  s.constraint_slots = Slots(*world.ConstraintArray->a);
  s.constraint_last = world.ConstraintArray->last;
  s.properties = Contents(*world.Properties);
  s.properties_init = Contents(*world.PropertiesInit);
  for (const auto& object : s.particle_list) {
    const auto p = platform::Downcast<verlet2d::Verlet>(object);
    s.indices.push_back(p->index);
    AddBits(s.state, {p->pos->x, p->pos->y, p->oldpos->x, p->oldpos->y, p->mass});
    s.accvels.push_back(p->accvel);
  }
  for (const auto& object : s.constraint_list) {
    const auto c = platform::Downcast<verlet2d::constraint>(object);
    s.indices.push_back(c->index);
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
