#include "engine/vect.h"

#include "platform/pool.h"

namespace verlet2d {

Ref<Vect> Vect::Create(float x, float y) {
  auto v = platform::MakePooled<Vect>();
  v->x = x;
  v->y = y;
  return v;
}

Ref<Vect> Vect::Add(const Ref<Vect>& a, const Ref<Vect>& b) {
  return Create(a->x + b->x, a->y + b->y);
}

Ref<Vect> Vect::Subtract(const Ref<Vect>& a, const Ref<Vect>& b) {
  return Create(a->x - b->x, a->y - b->y);
}

std::int32_t Vect::AddFast(const Ref<Vect>& t, const Ref<Vect>& a, const Ref<Vect>& b) {
  t->x = a->x + b->x;
  t->y = a->y + b->y;
  return 0;
}

std::int32_t Vect::SubtractFast(const Ref<Vect>& t, const Ref<Vect>& a, const Ref<Vect>& b) {
  t->x = a->x - b->x;
  t->y = a->y - b->y;
  return 0;
}

Ref<Vect> Vect::Copy(const Ref<Vect>& a) {
  return Create(a->x, a->y);
}

std::int32_t Vect::Copyfast(const Ref<Vect>& t, const Ref<Vect>& a) {
  t->x = a->x;
  t->y = a->y;
  return 0;
}

float Vect::Dot(const Ref<Vect>& a, const Ref<Vect>& b) {
  // A product of two floats is exact in double; rounding each to float first would lose
  // the low bits that the sum may need.
  const double xx = static_cast<double>(a->x) * b->x;
  const double yy = static_cast<double>(a->y) * b->y;
  return static_cast<float>(xx + yy);
}

std::int32_t Vect::set(float new_x, float new_y) {
  x = new_x;
  y = new_y;
  return 0;
}

Ref<Vect> MakeVect(float x, float y) {
  return Vect::Create(x, y);
}

}  // namespace verlet2d
