// Changing a world from inside its step, through the draw target that the step calls while it
// walks its arrays: a removal of the kind being walked is refused and changes nothing, other
// changes keep the walk sound, and the walk finishes over the array it started with. A slot
// that holds no member, or a member without a field the step needs, is refused by name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/constraint.h"
#include "engine/physics_world.h"
#include "engine/verlet.h"
#include "tests/support/case_name.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/error_message.h"
#include "tests/support/hook_target.h"
#include "tests/support/world_snapshot.h"

namespace {

using namespace verlet2d;
using testing_support::ExpectConsistent;
using testing_support::HookTarget;
using testing_support::Snapshot;

constexpr int kPasses = 2;

// A triangle of particles, each side a constraint; the first side breaks at once (a stretch
// of 10 beyond a break point of 1).
struct Triangle {
  Ref<PhysicsWorld> world = PhysicsWorld::Create(800, 600, 1);
  Ref<Verlet> p[3] = {Verlet::Create(world, MakeVect(0, 0), MakeVect(1, 0), 1, 1, 0),
                      Verlet::Create(world, MakeVect(30, 0), MakeVect(0, 1), 1, 1, 0),
                      Verlet::Create(world, MakeVect(0, 40), MakeVect(0, 0), 1, 1, 0)};
  Ref<constraint> c[3] = {constraint::Create(world, p[0], p[1], 1, 1, 20),
                          constraint::Create(world, p[1], p[2], 1, 0, -1),
                          constraint::Create(world, p[2], p[0], 1, 0, -1)};
  Triangle() { world->CONSTRAINT_ITERATIONS = kPasses; }
};

std::string Message(const std::function<void()>& run) {
  return testing_support::MessageOf<std::logic_error>(run);
}

// A removal at one line or disc of a step: refused at the call, with the world as it was.
struct Refused {
  std::string what;
  bool at_disc;  // at the first disc; otherwise at line `line`
  int line;
  std::function<void(Triangle&)> remove;
  const char* message;

  friend void PrintTo(const Refused& r, std::ostream* os) { *os << r.what; }
};

class RefusedInWalkTest : public testing_support::EngineTest,
                          public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedInWalkTest, RemovalOfTheWalkedKindIsRefusedAndChangesNothing) {
  const Refused& r = GetParam();
  Triangle t;
  HookTarget target;
  bool tried = false;
  const auto attempt = [&] {
    tried = true;
    const auto before = Snapshot(*t.world);
    EXPECT_EQ(Message([&] { r.remove(t); }), r.message);
    EXPECT_EQ(Snapshot(*t.world), before);
    ExpectConsistent(*t.world);
  };
  target.on_line = [&](int line) {
    if (!r.at_disc && line == r.line)
      attempt();
  };
  target.on_oval = [&](int oval) {
    if (r.at_disc && oval == 0)
      attempt();
  };
  EXPECT_EQ(t.world->Update(), 0);
  EXPECT_TRUE(tried);
  EXPECT_EQ(target.lines(), 3 * kPasses) << "the step went on over every member";
  EXPECT_EQ(target.ovals(), 3);

  // Once the step is over, the same removal goes through.
  EXPECT_NO_THROW(r.remove(t));
  ExpectConsistent(*t.world);
}

// The constraint drawn at `line` of the relaxation.
Ref<constraint> DrawnAt(Triangle& t, int line) {
  return t.c[line % 3];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInWalkTest,
    ::testing::Values(
        Refused{"the constraint being drawn", false, 0,
                [](Triangle& t) { DrawnAt(t, 0)->remove(); },
                "constraint::remove: the world's step is walking its members of this kind"},
        Refused{"a constraint the pass has not reached", false, 1,
                [](Triangle& t) { t.c[2]->remove(); },
                "constraint::remove: the world's step is walking its members of this kind"},
        // The first side's flag is set in the first pass, so the second pass draws it flagged.
        Refused{"a broken constraint, where the next pass draws it", false, 3,
                [](Triangle& t) {
                  if (DrawnAt(t, 3)->setremove == 1)
                    DrawnAt(t, 3)->remove();
                },
                "constraint::remove: the world's step is walking its members of this kind"},
        Refused{"the particle being drawn", true, 0, [](Triangle& t) { t.p[0]->remove(); },
                "Verlet::remove: the world's step is walking its members of this kind"},
        Refused{"a particle not yet stepped", true, 0, [](Triangle& t) { t.p[2]->remove(); },
                "Verlet::remove: the world's step is walking its members of this kind"}),
    testing_support::NameFromWhat());

class StepWalkTest : public testing_support::EngineTest {};

TEST_F(StepWalkTest, MembersOfTheKindNotWalkedMayLeave) {
  Triangle t;
  HookTarget target;
  target.on_line = [&](int line) {
    if (line == 0)
      t.p[1]->remove();  // the constraints still hold it
  };
  target.on_oval = [&](int oval) {
    if (oval == 0)
      t.c[0]->remove();
  };
  t.world->Update();
  EXPECT_EQ(target.lines(), 3 * kPasses);
  EXPECT_EQ(target.ovals(), 2);
  EXPECT_EQ(t.world->VerletArray->last, 2);
  EXPECT_EQ(t.world->ConstraintArray->last, 2);
  ExpectConsistent(*t.world);
}

// Replacing what the step walks frees it only once the step is done with it.
TEST_F(StepWalkTest, WalkFinishesOverTheArrayItStartedWith) {
  struct Case {
    std::string what;
    bool at_disc;
    std::function<void(PhysicsWorld&)> replace;
    int discs;  // the particle walk goes over the new particle array, when it starts after
    bool particles_freed, constraints_freed;
  };
  const Case cases[] = {
      {"constraint array", false, [](PhysicsWorld& w) { w.ConstraintArray = Array::Create(100); },
       3, false, true},
      {"particle array", true, [](PhysicsWorld& w) { w.VerletArray = Array::Create(100); }, 3, true,
       false},
      {"every list and array, from a line", false,
       [](PhysicsWorld& w) {
         w.VerletList = std::make_shared<ObjectList>();
         w.ConstraintList = std::make_shared<ObjectList>();
         w.VerletArray = Array::Create(100);
         w.ConstraintArray = Array::Create(100);
       },
       0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Triangle t;
    const std::weak_ptr<Array> particles = t.world->VerletArray;
    const std::weak_ptr<Array> constraints = t.world->ConstraintArray;
    HookTarget target;
    target.on_line = [&](int line) {
      if (!c.at_disc && line == 0)
        c.replace(*t.world);
    };
    target.on_oval = [&](int oval) {
      if (c.at_disc && oval == 0)
        c.replace(*t.world);
    };
    t.world->Update();
    EXPECT_EQ(target.lines(), 3 * kPasses);
    EXPECT_EQ(target.ovals(), c.discs);
    // Nothing but the world and then the walk held them: gone with the walk.
    EXPECT_EQ(particles.expired(), c.particles_freed);
    EXPECT_EQ(constraints.expired(), c.constraints_freed);
  }
}

// At its line, a constraint is given a new end and a particle a new position, the old one
// released: the visit corrects the pair as it stands after the line.
TEST_F(StepWalkTest, VisitCorrectsThePairAsTheLineLeftIt) {
  Triangle t;
  const std::weak_ptr<Vect> old_position = t.p[0]->pos;
  float y_after_first_visit = 0.0f;
  HookTarget target;
  target.on_line = [&](int line) {
    if (line == 0) {
      t.p[0]->pos = MakeVect(0, 0);
      t.c[0]->v2 = t.p[2];
    } else if (line == 1) {
      y_after_first_visit = t.p[0]->pos->y;
    }
  };
  t.world->Update();
  EXPECT_TRUE(old_position.expired());
  // (0, 0) and (0, 40) pulled to their rest length of 20, each moving half of the way.
  EXPECT_EQ(y_after_first_visit, 20.0f);
  ExpectConsistent(*t.world);
}

// A draw target that steps the world again: each walk counts for as long as it runs.
TEST_F(StepWalkTest, NestedStepsCountTheirWalks) {
  Triangle t;
  HookTarget target;
  bool nested = false;
  std::string in_nested_disc, after_nested;
  target.on_line = [&](int line) {
    if (line != 0)
      return;
    nested = true;
    t.world->Update();
    nested = false;
    after_nested = Message([&] { t.c[1]->remove(); });
    t.p[2]->remove();  // the nested step's particle walk is over
  };
  target.on_oval = [&](int oval) {
    if (nested && oval == 0)
      in_nested_disc = Message([&] { t.c[1]->remove(); });
  };
  t.world->Update();
  EXPECT_EQ(in_nested_disc,
            "constraint::remove: the world's step is walking its members of this kind");
  EXPECT_EQ(after_nested, in_nested_disc) << "the outer relaxation still walks";
  EXPECT_EQ(t.world->VerletArray->last, 2);
  t.c[1]->remove();
  EXPECT_EQ(t.world->ConstraintArray->last, 2);
  ExpectConsistent(*t.world);
}

// The arrays are public fields, so a step may find a slot below last that holds no member.
TEST_F(StepWalkTest, SlotBelowLastWithoutAMemberIsRefusedByName) {
  struct Case {
    std::string what;
    bool particles;
    std::function<Ref<platform::Object>(Triangle&)> held;
    const char* message;
  };
  const Case cases[] = {
      {"null object among particles", true, [](Triangle&) { return nullptr; },
       "Verlet::Update: slot 1, below last, holds no particle"},
      {"vector among particles", true, [](Triangle&) { return MakeVect(1, 2); },
       "Verlet::Update: slot 1, below last, holds no particle"},
      {"constraint among particles", true, [](Triangle& t) { return t.c[0]; },
       "Verlet::Update: slot 1, below last, holds no particle"},
      {"null object among constraints", false, [](Triangle&) { return nullptr; },
       "constraint::Update: slot 1, below last, holds no constraint"},
      {"particle among constraints", false, [](Triangle& t) { return t.p[0]; },
       "constraint::Update: slot 1, below last, holds no constraint"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Triangle t;
    Array& slots = c.particles ? *t.world->VerletArray : *t.world->ConstraintArray;
    const Ref<platform::Object> member = slots.Getbyindex(1);
    slots.a->Set(1, c.held(t));
    EXPECT_EQ(Message([&] { t.world->Update(); }), c.message);
    // The refusal left no walk behind: put back, the member leaves as usual.
    slots.a->Set(1, member);
    EXPECT_NO_THROW(c.particles ? t.p[1]->remove() : t.c[1]->remove());
    ExpectConsistent(*t.world);
  }
}

// The storage of the walked array replaced from inside a pass, and the array emptied: the pass
// goes on over the storage it started with, which holds the members it stands on until it is
// done, and the next pass walks what the array holds then.
TEST_F(StepWalkTest, PassFinishesOverTheStorageItStartedWith) {
  struct Case {
    std::string what;
    bool at_disc;
    int lines, discs;
  };
  for (const auto& c : {Case{"constraint storage, at a line", false, 3, 3},
                        Case{"particle storage, at a disc", true, 0, 3}}) {
    SCOPED_TRACE(c.what);
    Triangle t;
    const std::weak_ptr<platform::Object> walked =
        c.at_disc ? Ref<platform::Object>(t.p[0]) : Ref<platform::Object>(t.c[0]);
    // The members are left to the storage alone: without constraints, for the particles.
    Array& slots = c.at_disc ? *t.world->VerletArray : *t.world->ConstraintArray;
    if (c.at_disc) {
      t.world->VerletList = std::make_shared<ObjectList>();
      t.world->ConstraintArray = Array::Create(100);
    }
    t.world->ConstraintList = std::make_shared<ObjectList>();
    for (auto& p : t.p) p.reset();
    for (auto& constraint : t.c) constraint.reset();
    HookTarget target;
    const auto empty_the_array = [&] {
      slots.a = std::make_shared<platform::FixedObjectArray>(100);
      slots.last = 0;
    };
    target.on_line = [&](int line) {
      if (!c.at_disc && line == 0)
        empty_the_array();
    };
    target.on_oval = [&](int oval) {
      if (c.at_disc && oval == 0)
        empty_the_array();
    };
    t.world->Update();
    EXPECT_EQ(target.lines(), c.lines);
    EXPECT_EQ(target.ovals(), c.discs);
    EXPECT_TRUE(walked.expired()) << "released with the storage, once the step was done";
  }
}

// Fields that the step reads are public too: a member found without one is refused by its slot,
// before the step reads through it, also when the draw target reset it at the member's own line.
TEST_F(StepWalkTest, MemberWithoutAFieldTheStepNeedsIsRefusedByName) {
  struct Case {
    std::string what;
    std::function<void(Triangle&)> reset;
    int at_line;  // reset at this line of the step; -1: before the step
    const char* message;
  };
  const Case cases[] = {
      {"velocity", [](Triangle& t) { t.p[1]->vel = nullptr; }, -1,
       "Verlet::Update: slot 1 holds a particle whose vel is the null object"},
      {"previous position", [](Triangle& t) { t.p[2]->oldpos = nullptr; }, -1,
       "Verlet::Update: slot 2 holds a particle whose oldpos is the null object"},
      {"velocity change", [](Triangle& t) { t.p[0]->accvel = nullptr; }, -1,
       "Verlet::Update: slot 0 holds a particle whose accvel is the null object"},
      {"position of a particle no constraint links",
       [](Triangle& t) {
         Verlet::Create(t.world, MakeVect(0, 0), MakeVect(0, 0), 1, 1, 0)->pos = nullptr;
       },
       -1, "Verlet::Update: slot 3 holds a particle whose pos is the null object"},
      {"position of a linked particle", [](Triangle& t) { t.p[1]->pos = nullptr; }, -1,
       "constraint::Update: slot 0 holds a constraint whose v2's pos is the null object"},
      {"first end", [](Triangle& t) { t.c[1]->v1 = nullptr; }, -1,
       "constraint::Update: slot 1 holds a constraint whose v1 is the null object"},
      {"second end, at its line", [](Triangle& t) { t.c[2]->v2 = nullptr; }, 2,
       "constraint::Update: slot 2 holds a constraint whose v2 is the null object"},
      {"position of an end, at its line", [](Triangle& t) { t.p[0]->pos = nullptr; }, 0,
       "constraint::Update: slot 0 holds a constraint whose v1's pos is the null object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Triangle t;
    HookTarget target;
    target.on_line = [&](int line) {
      if (line == c.at_line)
        c.reset(t);
    };
    if (c.at_line < 0)
      c.reset(t);
    const auto membership = testing_support::MembershipOf(*t.world);
    EXPECT_EQ(Message([&] { t.world->Update(); }), c.message);
    EXPECT_EQ(testing_support::MembershipOf(*t.world), membership);
    // The refusal left no walk behind: the members leave as usual.
    EXPECT_NO_THROW(t.c[0]->remove());
    EXPECT_NO_THROW(t.p[0]->remove());
    ExpectConsistent(*t.world);
  }
}

}  // namespace
