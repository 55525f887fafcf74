// Verlet: the engine's particle, moved by position Verlet integration. Its motion is carried
// by pos - oldpos; vel records the velocity that its last step used.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/vect.h"
#include "platform/object.h"

namespace verlet2d {

using platform::Ref;

class PhysicsWorld;

class Verlet : public platform::Object {
 public:
  // Every field has its initializer. A constructor of the class's own (not "= default") spares
  // the zeroing of the whole object that value-initialization does first, at every creation.
  Verlet() {}

  // State that every step rewrites in place; the references never change, except accvel,
  // which SetVelocity replaces.
  Ref<Vect> pos;     // current position: the caller's own vector, not a copy
  Ref<Vect> vel;     // velocity of the last step: the caller's own vector, not a copy
  Ref<Vect> oldpos;  // position before the last step
  Ref<Vect> accvel;  // one-shot velocity change that the next step adds, then clears

  // Set at creation.
  float mass = 0.0f;
  std::uint8_t active = 0;  // 1: constraint corrections move it; 0: they do not
  std::uint8_t ghost = 0;   // stored, never read

  // Membership: slot in pworld's VerletArray. pworld does not own the world, so a world and
  // its particles never keep each other alive.
  std::int32_t index = 0;
  std::weak_ptr<PhysicsWorld> pworld;

  // A particle at pos moving by vel per step, entered at the end of world's VerletList and
  // VerletArray. Keeps pos and vel themselves. Throws std::invalid_argument for a null world,
  // position or velocity, and std::logic_error for a world without its VerletList or
  // VerletArray.
  static Ref<Verlet> Create(const Ref<PhysicsWorld>& world, const Ref<Vect>& pos,
                            const Ref<Vect>& vel, float mass, std::uint8_t active,
                            std::uint8_t ghost);

  // The world's integration step: moves every particle of VerletArray by
  // (pos - oldpos) + accvel and draws it as a disc 6 across at its new position. Walks the
  // array and storage it found at the start, to the count it found then. Throws
  // std::invalid_argument for a null world, std::logic_error for a world without its
  // VerletArray, and std::logic_error naming the slot when a slot there holds no particle, or
  // one whose pos, vel, oldpos or accvel is the null object.
  static std::int32_t Update(const Ref<PhysicsWorld>& world);

  // Shifts pos and oldpos by the whole-number part (toward zero) of the offset to (x, y); an
  // offset beyond the 32-bit range saturates, so the particle never moves away from the
  // target. Throws std::invalid_argument, moving nothing, for a target that is not finite.
  virtual std::int32_t Position(float x, float y);
  // Shifts pos and oldpos by (dx, dy).
  virtual std::int32_t Move(float dx, float dy);
  // A new vector vel + accvel.
  virtual Ref<Vect> GetVelocity();
  // Makes the next step's velocity v (replacing any pending change): accvel = v - vel.
  // Throws std::invalid_argument for the null object.
  virtual std::int32_t SetVelocity(const Ref<Vect>& v);
  // Takes the particle out of its world's VerletArray (the last particle takes its slot) and
  // VerletList. At most once per particle; constraints that link it keep it. Throws
  // std::logic_error, changing nothing, while the world's step walks its particles (when the
  // draw target calls it from a disc), and while the world has no VerletArray or VerletList.
  virtual std::int32_t remove();
};

}  // namespace verlet2d
