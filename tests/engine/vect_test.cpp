// Vectors: component arithmetic in single precision, the in-place forms with their target
// aliasing an operand, the dot product formed at double precision, and copies that stay
// distinct objects.
#include "engine/vect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace verlet2d;

constexpr float kInf = std::numeric_limits<float>::infinity();
// Not constexpr like kInf, because std::nanf is not a constexpr function in the standard library.
const float kNaN = std::nanf("");

// Bit-for-bit equality, so that -0.0 is told from 0.0; an expected NaN asks for any NaN, as
// the payload and sign of a NaN made by arithmetic are the processor's.
void ExpectSame(float actual, float expected, const char* what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " " << actual;
  } else {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected))
        << what << " " << actual << ", expected " << expected;
  }
}
void ExpectBits(const Vect& v, float x, float y) {
  ExpectSame(v.x, x, "x");
  ExpectSame(v.y, y, "y");
}

TEST(VectTest, ConstructorGivesZeroAndMakeVectTakesXFirst) {
  ExpectBits(Vect(), 0.0f, 0.0f);
  ExpectBits(*MakeVect(0, 5), 0.0f, 5.0f);
  ExpectBits(*Vect::Create(-0.0f, kNaN), -0.0f, kNaN);  // components pass unchanged
}

TEST(VectTest, InPlaceFormsGiveTheSameResultWhenTheTargetIsAnOperand) {
  enum class Op { kAdd, kSubtract, kCopy };
  // The values index the pick array in the loop below, so the order here and the order {t, a, b}
  // there must stay the same.
  enum Operand { kT, kA, kB };
  struct Case {
    std::string what;
    Op op;
    float t[2];
    // A copy has one source, so second is ignored for kCopy.
    Operand first, second;  // operands, each the target or a separate vector
    float expected[2];
  };
  // a = (3, 4), b = (1, 1) where an operand is not the target.
  const Case cases[] = {
      {"t = a - b", Op::kSubtract, {9, 9}, kA, kB, {2, 3}},
      {"t = t + b", Op::kAdd, {5, 7}, kT, kB, {6, 8}},
      {"t = a + t", Op::kAdd, {5, 7}, kA, kT, {8, 11}},
      {"t = t + t", Op::kAdd, {5, -7}, kT, kT, {10, -14}},
      {"t = t - t, finite", Op::kSubtract, {5, -7}, kT, kT, {0, 0}},
      {"t = t - t, infinite", Op::kSubtract, {kInf, 1}, kT, kT, {kNaN, 0}},
      {"t = t - t, NaN", Op::kSubtract, {2, kNaN}, kT, kT, {0, kNaN}},
      {"t = t - a", Op::kSubtract, {5, 7}, kT, kA, {2, 3}},
      {"t = a - t", Op::kSubtract, {5, 7}, kA, kT, {-2, -3}},
      {"copy t into t", Op::kCopy, {5, -0.0f}, kT, kT, {5, -0.0f}},
      {"copy a into t", Op::kCopy, {5, 7}, kA, kT, {3, 4}},
  };
  // The aliased cases catch a form that writes the target before it has finished reading its
  // operands. For t = a - t with t = (5, 7), the result is (3 - 5, 4 - 7) = (-2, -3).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The call overwrites t, so each case starts from fresh vectors.
    const Ref<Vect> t = MakeVect(c.t[0], c.t[1]);
    const Ref<Vect> a = MakeVect(3, 4);
    const Ref<Vect> b = MakeVect(1, 1);
    const Ref<Vect> pick[] = {t, a, b};
    const Ref<Vect>& first = pick[c.first];
    const Ref<Vect>& second = pick[c.second];
    // Starting from -1 means that the check for 0 below passes only if a call really returned 0.
    std::int32_t result = -1;
    switch (c.op) {
      case Op::kAdd:
        result = Vect::AddFast(t, first, second);
        break;
      case Op::kSubtract:
        result = Vect::SubtractFast(t, first, second);
        break;
      case Op::kCopy:
        result = Vect::Copyfast(t, first);
        break;
    }
    EXPECT_EQ(result, 0);
    ExpectBits(*t, c.expected[0], c.expected[1]);
    // No case has a or b as its target, so both must come through unchanged.
    ExpectBits(*a, 3, 4);
    ExpectBits(*b, 1, 1);
  }
}

TEST(VectTest, NewVectorFormsFollowSinglePrecisionAndLeaveOperandsAlone) {
  const Ref<Vect> big = MakeVect(3e38f, 0);
  // 3e38 + 3e38 is beyond the largest float, about 3.4e38, so the sum becomes infinity.
  ExpectBits(*Vect::Add(big, big), kInf, 0);
  ExpectBits(*Vect::Add(MakeVect(kNaN, 1), MakeVect(1, 1)), kNaN, 2);
  ExpectBits(*Vect::Subtract(MakeVect(3, 4), MakeVect(1, 1)), 2, 3);
  // Infinities of the same sign cancel to NaN, whereas 1 - (-infinity) is infinity.
  ExpectBits(*Vect::Subtract(MakeVect(-kInf, 1), MakeVect(-kInf, -kInf)), kNaN, kInf);

  const Ref<Vect> a = MakeVect(1.5f, -2);
  const Ref<Vect> doubled = Vect::Add(a, a);
  // This compares the references and not the components: even with one vector as both operands,
  // the result must be a new object.
  EXPECT_NE(doubled, a);
  ExpectBits(*doubled, 3, -4);
  ExpectBits(*a, 1.5f, -2);
  const Ref<Vect> difference = Vect::Subtract(a, a);
  EXPECT_NE(difference, a);
  ExpectBits(*a, 1.5f, -2);
}

TEST(VectTest, CopiesAreDistinctVectors) {
  const Ref<Vect> a = MakeVect(-0.0f, 7);
  const Ref<Vect> copy = Vect::Copy(a);
  EXPECT_NE(copy, a);
  ExpectBits(*copy, -0.0f, 7);
  // Writing to the copy must not reach the original, which still has its -0.0.
  EXPECT_EQ(copy->set(1, 2), 0);
  ExpectBits(*a, -0.0f, 7);

  const Ref<Vect> t = MakeVect(0, 0);
  Vect::Copyfast(t, a);
  // Copyfast takes the components as they are at the call, so changing the source afterwards
  // leaves t alone.
  a->set(8, 9);
  ExpectBits(*t, -0.0f, 7);
}

TEST(VectTest, SetWithItsOwnComponentsSwapsThem) {
  const Ref<Vect> v = MakeVect(1, 2);
  // The arguments are read from the very fields that set writes. If y were read again after x was
  // stored, (1, 2) would become (2, 2) instead of (2, 1).
  EXPECT_EQ(v->set(v->y, v->x), 0);
  ExpectBits(*v, 2, 1);
}

TEST(VectTest, DotAddsExactProductsAtDoublePrecision) {
  struct Case {
    float a[2], b[2];
    float expected;
  };
  const Case cases[] = {
      {{3, 4}, {3, 4}, 25},
      {{1, 0}, {0, 1}, 0},
      // Products rounded to single precision before the sum would give 2^-11.
      {{1 + 0x1p-12f, 1}, {1 + 0x1p-12f, -1}, 0x1p-11f + 0x1p-24f},
      {{3e38f, 0}, {3e38f, 0}, kInf},
      {{kNaN, 0}, {1, 1}, kNaN},
  };
  for (const auto& c : cases) {
    // The result is narrowed to float at the end: 3e38 squared is about 9e76, which a double can
    // hold but which becomes infinity as a float.
    const float dot = Vect::Dot(MakeVect(c.a[0], c.a[1]), MakeVect(c.b[0], c.b[1]));
    ExpectSame(dot, c.expected, "dot");
  }
  // Ties the hexadecimal constant used in the table to its exact decimal value, so that the
  // expected result is itself checked.
  EXPECT_EQ(0x1p-11f + 0x1p-24f, 0.000488340854644775390625f);
}

}  // namespace
