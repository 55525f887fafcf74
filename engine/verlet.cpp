#include "engine/verlet.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/arguments.h"
#include "engine/membership.h"
#include "engine/physics_world.h"
#include "platform/draw.h"
#include "platform/math.h"
#include "platform/pool.h"

namespace verlet2d {
namespace {

constexpr float kDiscDiameter = 6.0f;
constexpr float kDiscRadius = 3.0f;

// The particle in a slot of the step's walk, with the four vectors that its integration reads
// and writes; anything less is refused by slot.
Verlet& ParticleAt(const platform::FixedObjectArray& slots, std::int32_t slot) {
  Verlet& p = MemberAt<Verlet>(slots, slot, "Verlet::Update", "particle");
  if (p.pos && p.vel && p.oldpos && p.accvel) [[likely]]
    return p;
  const char* field = !p.pos ? "pos" : !p.vel ? "vel" : !p.oldpos ? "oldpos" : "accvel";
  ThrowFieldNotSetAt("Verlet::Update", slot, "particle", field);
}

void Integrate(Verlet& p, const Ref<Vect>& scratch) {
  Vect::SubtractFast(scratch, p.pos, p.oldpos);
  Vect::AddFast(p.vel, scratch, p.accvel);
  Vect::Copyfast(p.oldpos, p.pos);
  Vect::AddFast(p.pos, p.pos, p.vel);
  p.accvel->set(0.0f, 0.0f);
}

// Adds the offset in double and rounds each sum once; for a float offset this is the float sum.
void Shift(Vect& v, double dx, double dy) {
  v.set(static_cast<float>(v.x + dx), static_cast<float>(v.y + dy));
}

void CheckCreate(const Ref<PhysicsWorld>& world, const Ref<Vect>& pos, const Ref<Vect>& vel) {
  RequireNotNull(world, "Verlet::Create", "world");
  RequireNotNull(pos, "Verlet::Create", "position");
  RequireNotNull(vel, "Verlet::Create", "velocity");
  Required(world->VerletList, "Verlet::Create", "the world's VerletList");
  Required(world->VerletArray, "Verlet::Create", "the world's VerletArray");
}

// A target with no whole-number offset to it would shift the particle by nonsense.
void CheckTarget(float x, float y) {
  if (std::isfinite(x) && std::isfinite(y))
    return;
  std::ostringstream message;
  message << "Verlet::Position: target (" << x << ", " << y << ") is not finite";
  throw std::invalid_argument(message.str());
}

}  // namespace

Ref<Verlet> Verlet::Create(const Ref<PhysicsWorld>& world, const Ref<Vect>& pos,
                           const Ref<Vect>& vel, float mass, std::uint8_t active,
                           std::uint8_t ghost) {
  CheckCreate(world, pos, vel);
  auto p = platform::MakePooled<Verlet>();
  p->pos = pos;
  p->vel = vel;
  p->mass = mass;
  p->active = active;
  p->ghost = ghost;
  // The first step then moves the particle by vel.
  p->oldpos = Vect::Subtract(pos, vel);
  p->accvel = MakeVect(0.0f, 0.0f);
  p->pworld = world;
  EnterWorld(p, *world->VerletArray, *world->VerletList);
  return p;
}

std::int32_t Verlet::Update(const Ref<PhysicsWorld>& world) {
  RequireNotNull(world, "Verlet::Update", "world");
  const auto scratch = MakeVect(0.0f, 0.0f);
  Required(world->VerletArray, "Verlet::Update", "the world's VerletArray");
  Array::Walk walk(world->VerletArray);
  const std::int32_t n = walk.StartPass();
  for (std::int32_t j = 0; j < n; ++j) {
    Verlet& p = ParticleAt(walk.slots(), j);
    Integrate(p, scratch);
    platform::FillOval(static_cast<float>(p.pos->x - static_cast<double>(kDiscRadius)),
                       static_cast<float>(p.pos->y - static_cast<double>(kDiscRadius)),
                       kDiscDiameter, kDiscDiameter);
  }
  return 0;
}

std::int32_t Verlet::Position(float x, float y) {
  CheckTarget(x, y);
  const std::int32_t ix = platform::TruncateToInt32(static_cast<double>(x) - pos->x);
  const std::int32_t iy = platform::TruncateToInt32(static_cast<double>(y) - pos->y);
  Shift(*pos, ix, iy);
  Shift(*oldpos, ix, iy);
  return 0;
}

std::int32_t Verlet::Move(float dx, float dy) {
  Shift(*pos, dx, dy);
  Shift(*oldpos, dx, dy);
  return 0;
}

Ref<Vect> Verlet::GetVelocity() {
  return Vect::Add(vel, accvel);
}

std::int32_t Verlet::SetVelocity(const Ref<Vect>& v) {
  RequireNotNull(v, "Verlet::SetVelocity", "velocity");
  accvel = Vect::Subtract(v, vel);
  return 0;
}

std::int32_t Verlet::remove() {
  // A world that is gone took the list and the array this member stood in with it.
  const auto world = pworld.lock();
  if (!world)
    return 0;
  Array& slots = Required(world->VerletArray, "Verlet::remove", "the world's VerletArray");
  ObjectList& list = Required(world->VerletList, "Verlet::remove", "the world's VerletList");
  LeaveWorld(*this, slots, list, "Verlet::remove");
  return 0;
}

}  // namespace verlet2d
