// Membership of a world, alike for particles and constraints: each stands in the world's
// list in creation order and at slot index of its array; removal moves the array's last
// member into the freed slot and leaves the removed one's own fields as they were.
#include <gtest/gtest.h>

#include <string>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/contents.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace verlet2d;
using testing_support::Contents;
using testing_support::ObjectRefs;

struct Particles {
  using Member = Verlet;
  static Ref<Verlet> Make(const Ref<PhysicsWorld>& world) {
    return Verlet::Create(world, MakeVect(0, 0), MakeVect(0, 0), 1, 1, 0);
  }
  static ObjectList& List(const PhysicsWorld& world) { return *world.VerletList; }
  static Array& Slots(const PhysicsWorld& world) { return *world.VerletArray; }
  // An object that the member holds, and gives up when released.
  static Ref<platform::Object> Part(const Verlet& p) { return p.pos; }
};

struct Constraints {
  using Member = constraint;
  static Ref<constraint> Make(const Ref<PhysicsWorld>& world) {
    return constraint::Create(world, Particles::Make(world), Particles::Make(world), 1, 0, 10);
  }
  static ObjectList& List(const PhysicsWorld& world) { return *world.ConstraintList; }
  static Array& Slots(const PhysicsWorld& world) { return *world.ConstraintArray; }
  static Ref<platform::Object> Part(const constraint& c) { return c.v1; }
};

template <class Kind>
class MembershipTest : public testing_support::EngineTest {};
using Kinds = ::testing::Types<Particles, Constraints>;
TYPED_TEST_SUITE(MembershipTest, Kinds);

TYPED_TEST(MembershipTest, RemovalMovesTheLastMemberIntoTheFreedSlot) {
  struct Case {
    std::string what;
    int created, removed;
    std::vector<int> slots;  // members in array order, by creation number
    std::vector<int> list;
  };
  const Case cases[] = {
      {"second of four", 4, 1, {0, 3, 2}, {0, 2, 3}},
      {"highest slot of four", 4, 3, {0, 1, 2}, {0, 1, 2}},
      {"first of three", 3, 0, {2, 1}, {1, 2}},
      {"the only one", 1, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto world = PhysicsWorld::Create(800, 600, 1);
    std::vector<Ref<typename TypeParam::Member>> members;
    for (int i = 0; i < c.created; ++i) {
      members.push_back(TypeParam::Make(world));
      EXPECT_EQ(members.back()->index, i);
    }
    const Ref<typename TypeParam::Member>& removed = members[c.removed];
    EXPECT_EQ(removed->remove(), 0);

    const Array& slots = TypeParam::Slots(*world);
    ASSERT_EQ(slots.last, static_cast<std::int32_t>(c.slots.size()));
    for (std::size_t s = 0; s < c.slots.size(); ++s) {
      EXPECT_EQ(slots.Getbyindex(s), members[c.slots[s]]) << "slot " << s;
      EXPECT_EQ(members[c.slots[s]]->index, static_cast<std::int32_t>(s)) << "slot " << s;
    }
    EXPECT_EQ(slots.Getbyindex(slots.last), nullptr);
    ObjectRefs list;
    for (int i : c.list) list.push_back(members[i]);
    EXPECT_EQ(Contents(TypeParam::List(*world)), list);
    EXPECT_EQ(removed->index, c.removed) << "the removed member keeps its index";
    EXPECT_EQ(removed->pworld.lock(), world) << "and its world";

    // The next member takes the slot freed at the end.
    EXPECT_EQ(TypeParam::Make(world)->index, c.created - 1);
  }
}

TYPED_TEST(MembershipTest, SecondRemovalFailsLoudlyAndChangesNothing) {
  const auto world = PhysicsWorld::Create(800, 600, 1);
  const auto first = TypeParam::Make(world);
  const auto second = TypeParam::Make(world);
  const auto third = TypeParam::Make(world);
  first->remove();  // third now stands in slot 0, where first's index still points

  EXPECT_THROW(first->remove(), std::logic_error);
  EXPECT_EQ(TypeParam::Slots(*world).last, 2);
  EXPECT_EQ(TypeParam::Slots(*world).Getbyindex(0), third);
  EXPECT_EQ(third->index, 0);
  EXPECT_EQ(Contents(TypeParam::List(*world)), (ObjectRefs{second, third}));
}

// Called through a plain pointer on a member that only its world's array still holds, the
// removal releases it, and does so only after the world's two views agree again.
TYPED_TEST(MembershipTest, RemovalThatReleasesTheMemberFinishesFirst) {
  const auto world = PhysicsWorld::Create(800, 600, 1);
  auto member = TypeParam::Make(world);
  const auto last = TypeParam::Make(world);
  TypeParam::List(*world).Remove(member);
  // Watched through what it holds: a weak reference would keep its memory from the checker.
  const Ref<platform::Object> part = TypeParam::Part(*member);
  auto* const raw = member.get();
  member.reset();
  const long holders = part.use_count();

  EXPECT_EQ(raw->remove(), 0);
  EXPECT_EQ(part.use_count(), holders - 1) << "released";
  EXPECT_EQ(TypeParam::Slots(*world).last, 1);
  EXPECT_EQ(TypeParam::Slots(*world).Getbyindex(0), last);
  EXPECT_EQ(last->index, 0);
  EXPECT_EQ(Contents(TypeParam::List(*world)), (ObjectRefs{last}));
}

}  // namespace
