// constraint: a distance constraint that ties two particles to a rest length, relaxed in
// several passes per step by constraint::Update, which also draws it.
//
// The relaxation's reach: each visit moves the pair from distance d to d * (2T - d) / T, where T
// is the step's target length. That shrinks every distance below 3T toward T, but a pair further
// apart than 3T (or any pair, when T is negative) comes out further apart than it went in, and
// within a few passes the world overflows to infinity and NaN. A world stays inside the reach
// while every pair stays below three times its target in every pass:
//   - at elasticity 1 the target is the rest length itself, so no pair may be stretched beyond
//     three times its rest length (or start there);
//   - at elasticity e of 1.5 or more, with a rest length of 0 or more, the first pass's target
//     is at least a third of the distance, however far the pair is stretched; the later passes
//     keep that target, so what other constraints and the motion add can still carry a pair out,
//     as in a large cloth whose undamped motion grows over a few hundred steps;
//   - elasticities below 1 aim beyond the rest length, and a large stretch takes them out.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/verlet.h"
#include "platform/object.h"

namespace verlet2d {

using platform::Ref;

class PhysicsWorld;

class constraint final : public platform::Object {
 public:
  // Every field has its initializer. A constructor of the class's own (not "= default") spares
  // the zeroing of the whole object that value-initialization does first, at every creation.
  constraint() {}

  // Fields marked "per step" are rewritten by the first relaxation pass of every step; the
  // others are configuration and membership, set at creation or by the accessors.
  Ref<Verlet> v1;
  Ref<Verlet> v2;
  float elasticity = 0.0f;    // each step's target goes 1/elasticity of the way to the rest length
  float TargetLength = 0.0f;  // per step: the length this step's passes aim at
  float OriginalLength = 0.0f;  // rest length
  float BreakPoint = 0.0f;      // stretch beyond which setremove is set; <= 0: never
  float totmass = 0.0f;         // per step: v1's mass + v2's mass
  float v1prop = 0.0f;          // per step: v1's share of totmass
  float v2prop = 0.0f;          // per step: v2's share of totmass
  std::int32_t index = 0;       // slot in pworld's ConstraintArray
  std::weak_ptr<PhysicsWorld>
      pworld;                  // not owning: a world and its members never keep each other alive
  std::uint8_t setremove = 0;  // break flag: set by the relaxation, never cleared, never acted on

  // A constraint between first and second, entered at the end of world's ConstraintList and
  // ConstraintArray. A length that is not >= 0 (negative, -infinity, NaN) asks for the
  // particles' distance now as the rest length. Throws std::invalid_argument for a null world
  // or particle, a refused elasticity (see SetElasticity), or masses that add up to 0, and
  // std::logic_error for a world without its ConstraintList or ConstraintArray.
  static Ref<constraint> Create(const Ref<PhysicsWorld>& world, const Ref<Verlet>& first,
                                const Ref<Verlet>& second, float elasticity, float break_point,
                                float length);

  // The world's relaxation step: CONSTRAINT_ITERATIONS passes over ConstraintArray, each
  // drawing and correcting every constraint in slot order. A constraint whose particles'
  // masses have come to add up to 0 is drawn and break-tested but moves neither end. Walks
  // the array it found at the start, each pass over the storage it found at the pass's start.
  // Throws std::invalid_argument for a null world, std::logic_error for a world without its
  // ConstraintArray, and std::logic_error naming the slot when a slot below last holds no
  // constraint, or one whose v1, v2 or their pos is the null object (also when the draw target
  // reset it at the constraint's own line).
  static std::int32_t Update(const Ref<PhysicsWorld>& world);

  virtual float GetElasticity();
  // Throws std::invalid_argument, keeping the old value, for a magnitude below the smallest
  // normal float (0 and the subnormals): the first pass divides by it, which would take the
  // target out of float range. Negative values and NaN (the rest length itself) are kept.
  virtual std::int32_t SetElasticity(float new_elasticity);
  // The rest length, OriginalLength (not the step's TargetLength).
  virtual float GetLength();
  // Stores new_length as the rest length as it stands: unlike Create, a negative length is not a
  // request to measure, and it makes every target negative, out of the relaxation's reach.
  virtual std::int32_t SetLength(float new_length);
  // Takes the constraint out of its world's ConstraintArray (the last constraint takes its
  // slot) and ConstraintList. At most once per constraint. Throws std::logic_error, changing
  // nothing, while the world's step walks its constraints (when the draw target calls it
  // from a line), and while the world has no ConstraintArray or ConstraintList.
  virtual std::int32_t remove();
};

}  // namespace verlet2d
