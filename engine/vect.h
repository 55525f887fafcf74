// Vect: a two-dimensional vector with identity. Holders share a vector, so an in-place
// operation is seen by every holder. The new-vector forms (Add, Subtract, Copy) allocate;
// the in-place forms (AddFast, SubtractFast, Copyfast, set) write into their first argument,
// component by component, so the target may be any of the operands.
#pragma once

#include <cstdint>

#include "platform/object.h"

namespace verlet2d {

using platform::Ref;

class Vect final : public platform::Object {
 public:
  float x = 0.0f;
  float y = 0.0f;

  static Ref<Vect> Create(float x, float y);
  // a + b and a - b, as new vectors.
  static Ref<Vect> Add(const Ref<Vect>& a, const Ref<Vect>& b);
  static Ref<Vect> Subtract(const Ref<Vect>& a, const Ref<Vect>& b);
  // t = a + b and t = a - b, x first, then y.
  static std::int32_t AddFast(const Ref<Vect>& t, const Ref<Vect>& a, const Ref<Vect>& b);
  static std::int32_t SubtractFast(const Ref<Vect>& t, const Ref<Vect>& a, const Ref<Vect>& b);
  // A new vector with a's components.
  static Ref<Vect> Copy(const Ref<Vect>& a);
  // t takes a's components; the two stay distinct objects.
  static std::int32_t Copyfast(const Ref<Vect>& t, const Ref<Vect>& a);
  // a.x * b.x + a.y * b.y, with exact products summed in double and rounded once to float.
  static float Dot(const Ref<Vect>& a, const Ref<Vect>& b);

  // x first, then y.
  std::int32_t set(float new_x, float new_y);
};

// A new vector (x, y).
Ref<Vect> MakeVect(float x, float y);

}  // namespace verlet2d
