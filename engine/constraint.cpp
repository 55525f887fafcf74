#include "engine/constraint.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "engine/arguments.h"
#include "engine/membership.h"
#include "engine/physics_world.h"
#include "platform/draw.h"
#include "platform/pool.h"

namespace verlet2d {
namespace {

// The particles' distance, measured in double through the platform's power and root.
float MeasuredDistance(const Vect& a, const Vect& b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return static_cast<float>(std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0)));
}

// First pass of a step: the target moves 1/elasticity of the way from the current distance
// toward the rest length (elasticity 1, or NaN, makes it the rest length itself), and the
// mass shares are taken afresh.
void AimAndWeigh(constraint& c, double dist) {
  if (c.elasticity == 1.0f || std::isnan(c.elasticity)) {
    c.TargetLength = c.OriginalLength;
  } else {
    c.TargetLength = static_cast<float>(dist - (dist - c.OriginalLength) / c.elasticity);
  }
  c.totmass = c.v1->mass + c.v2->mass;
  c.v1prop = c.v1->mass / c.totmass;
  c.v2prop = c.v2->mass / c.totmass;
}

// p += (ox, oy), each coordinate changed in double and rounded once, x before y.
void Displace(Vect& p, double ox, double oy) {
  p.x = static_cast<float>(p.x + ox);
  p.y = static_cast<float>(p.y + oy);
}

// Both ends at the mass-weighted centre: the answer for a target length of zero.
void Merge(const constraint& c, Vect& p1, Vect& p2) {
  p1.x = static_cast<float>(static_cast<double>(p1.x) * c.v1prop +
                            static_cast<double>(p2.x) * c.v2prop);
  p1.y = static_cast<float>(static_cast<double>(p1.y) * c.v1prop +
                            static_cast<double>(p2.y) * c.v2prop);
  p2.x = p1.x;
  p2.y = p1.y;
}

// The full correction is (rx, ry) = (diff / T) * (dx, dy): removing it from p1 - p2 leaves
// the pair at d * (2T - dist) / T. Two active ends split it by the other end's mass share
// (the heavier moves less); a lone active end takes all of it; an end whose flag is neither
// 0 nor 1 stops the correction.
void Correct(const constraint& c, Vect& p1, Vect& p2, double rx, double ry) {
  const std::uint8_t a1 = c.v1->active;
  const std::uint8_t a2 = c.v2->active;
  if (a1 == 1 && a2 == 1) {
    Displace(p1, -rx * c.v2prop, -ry * c.v2prop);
    Displace(p2, rx * c.v1prop, ry * c.v1prop);
  } else if (a1 == 1 && a2 == 0) {
    Displace(p1, -rx, -ry);
  } else if (a1 == 0 && a2 == 1) {
    Displace(p2, rx, ry);
  }
}

// The positions of a constraint's ends, which a visit reads and corrects. A constraint or
// particle whose field was reset to the null object is refused by slot.
struct Ends {
  Vect& p1;
  Vect& p2;
};

[[noreturn, gnu::cold]] void ThrowEndNotSet(const constraint& c, std::int32_t slot) {
  const char* field = !c.v1 ? "v1" : !c.v2 ? "v2" : !c.v1->pos ? "v1's pos" : "v2's pos";
  ThrowFieldNotSetAt("constraint::Update", slot, "constraint", field);
}

Ends EndsOf(const constraint& c, std::int32_t slot) {
  if (!c.v1 || !c.v2 || !c.v1->pos || !c.v2->pos) [[unlikely]]
    ThrowEndNotSet(c, slot);
  return {*c.v1->pos, *c.v2->pos};
}

// One visit: draw first, so the line shows what earlier visits left; then aim (first pass
// only), test for breaking, and pull the pair toward the target. The draw target may relink
// the constraint or give a particle a new position, releasing the old ones, so the ends are
// looked up again after the line.
void Visit(constraint& c, std::int32_t slot, bool first_pass) {
  const Ends drawn = EndsOf(c, slot);
  platform::DrawLine(drawn.p1.x, drawn.p1.y, drawn.p2.x, drawn.p2.y);
  const auto [p1, p2] = EndsOf(c, slot);

  const float dx = p1.x - p2.x;
  const float dy = p1.y - p2.y;
  const double dist = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  if (first_pass)
    AimAndWeigh(c, dist);

  const double diff = dist - c.TargetLength;
  if (c.BreakPoint > 0.0f && diff > c.BreakPoint)
    c.setremove = 1;
  if (c.totmass == 0.0f)  // masses set since creation to add up to 0 give no shares to move by
    return;

  if (c.TargetLength == 0.0f || std::isnan(c.TargetLength)) {
    Merge(c, p1, p2);
    return;
  }
  const double r = diff / c.TargetLength;
  Correct(c, p1, p2, r * dx, r * dy);
}

// At scale a visit's data lie in objects of their own (the constraint, its two particles, their
// positions) that miss the cache, and waiting on each link of that chain in turn costs more than
// the visit's arithmetic. So each visit asks for the memory of later visits, one link per stage:
// the constraint 3 * kAhead slots on, its particles 2 * kAhead on, their positions kAhead on, by
// when the earlier stage has brought in what the later one reads. Prefetching computes nothing.
constexpr std::int32_t kAhead = 16;

// A pass reads some 250 bytes of objects per constraint. Below this many constraints that fits
// in a last-level cache of a few tens of MiB, where the processor's own prefetching keeps up and
// the stages above would only add instructions to every visit.
constexpr std::int32_t kPrefetchFrom = 1 << 16;

void PrefetchParticle(const Verlet* p) {
  if (p == nullptr)
    return;
  __builtin_prefetch(&p->pos);
  __builtin_prefetch(&p->active);  // with mass, often on the next cache line
}

void PrefetchPosition(const Verlet* p) {
  if (p != nullptr)
    __builtin_prefetch(p->pos.get(), 1);
}

void PrefetchAhead(const platform::FixedObjectArray& constraints, std::int32_t j,
                   std::int32_t count) {
  if (j + 3 * kAhead < count) {
    const auto* bytes = reinterpret_cast<const char*>(constraints.Get(j + 3 * kAhead).get());
    if (bytes != nullptr) {  // an empty slot is refused when its visit comes
      __builtin_prefetch(bytes);
      __builtin_prefetch(bytes + 64);  // the fields that a visit reads span two cache lines
    }
  }
  if (j + 2 * kAhead < count) {
    if (const constraint* c = ElementAs<constraint>(constraints, j + 2 * kAhead)) {
      PrefetchParticle(c->v1.get());
      PrefetchParticle(c->v2.get());
    }
  }
  if (j + kAhead < count) {
    if (const constraint* c = ElementAs<constraint>(constraints, j + kAhead)) {
      PrefetchPosition(c->v1.get());
      PrefetchPosition(c->v2.get());
    }
  }
}

// The first pass divides by the elasticity. Below the smallest normal float (0 and the
// subnormals) its reciprocal exceeds 2^126, so a stretch of 4 already takes the target out of
// float range. NaN stays allowed: it asks for the rest length itself.
void CheckElasticity(float elasticity, const char* operation) {
  if (!(std::fabs(elasticity) < std::numeric_limits<float>::min()))
    return;
  std::ostringstream message;
  message << operation << ": elasticity " << elasticity
          << " is 0 or subnormal, and the relaxation divides by it";
  throw std::invalid_argument(message.str());
}

void CheckCreate(const Ref<PhysicsWorld>& world, const Ref<Verlet>& first,
                 const Ref<Verlet>& second, float elasticity) {
  RequireNotNull(world, "constraint::Create", "world");
  RequireNotNull(first, "constraint::Create", "first particle");
  RequireNotNull(second, "constraint::Create", "second particle");
  Required(world->ConstraintList, "constraint::Create", "the world's ConstraintList");
  Required(world->ConstraintArray, "constraint::Create", "the world's ConstraintArray");
  CheckElasticity(elasticity, "constraint::Create");
  // Summed as the relaxation sums them, which divides the mass shares by the sum.
  if (first->mass + second->mass == 0.0f) {
    throw std::invalid_argument(
        "constraint::Create: the particles' masses add up to 0, and the relaxation divides by "
        "their sum");
  }
}

}  // namespace

Ref<constraint> constraint::Create(const Ref<PhysicsWorld>& world, const Ref<Verlet>& first,
                                   const Ref<Verlet>& second, float elasticity, float break_point,
                                   float length) {
  CheckCreate(world, first, second, elasticity);
  auto c = platform::MakePooled<constraint>();
  c->v1 = first;
  c->v2 = second;
  c->elasticity = elasticity;
  c->BreakPoint = break_point;
  c->OriginalLength = length >= 0.0f ? length : MeasuredDistance(*first->pos, *second->pos);
  c->pworld = world;
  EnterWorld(c, *world->ConstraintArray, *world->ConstraintList);
  return c;
}

std::int32_t constraint::Update(const Ref<PhysicsWorld>& world) {
  RequireNotNull(world, "constraint::Update", "world");
  Required(world->ConstraintArray, "constraint::Update", "the world's ConstraintArray");
  const std::int32_t passes = world->CONSTRAINT_ITERATIONS;
  Array::Walk walk(world->ConstraintArray);
  for (std::int32_t i = 0; i < passes; ++i) {
    const std::int32_t count = walk.StartPass();
    const platform::FixedObjectArray& constraints = walk.slots();
    const bool prefetch = count >= kPrefetchFrom;
    for (std::int32_t j = 0; j < count; ++j) {
      if (prefetch)
        PrefetchAhead(constraints, j, count);
      Visit(MemberAt<constraint>(constraints, j, "constraint::Update", "constraint"), j, i == 0);
    }
  }
  return 0;
}

float constraint::GetElasticity() {
  return elasticity;
}

std::int32_t constraint::SetElasticity(float new_elasticity) {
  CheckElasticity(new_elasticity, "constraint::SetElasticity");
  elasticity = new_elasticity;
  return 0;
}

float constraint::GetLength() {
  return OriginalLength;
}

std::int32_t constraint::SetLength(float new_length) {
  OriginalLength = new_length;
  return 0;
}

std::int32_t constraint::remove() {
  // A world that is gone took the list and the array this member stood in with it.
  const auto world = pworld.lock();
  if (!world)
    return 0;
  Array& slots =
      Required(world->ConstraintArray, "constraint::remove", "the world's ConstraintArray");
  ObjectList& list =
      Required(world->ConstraintList, "constraint::remove", "the world's ConstraintList");
  LeaveWorld(*this, slots, list, "constraint::remove");
  return 0;
}

}  // namespace verlet2d
