// Exact comparison of a vector's components with expected ones.
#pragma once

#include <gtest/gtest.h>

#include "engine/vect.h"

namespace testing_support {

struct XY {
  float x, y;
};

// Both components equal to the expected floats exactly; `what` names the vector on failure.
inline void ExpectAt(const verlet2d::Ref<verlet2d::Vect>& v, XY expected, const char* what) {
  EXPECT_EQ(v->x, expected.x) << what;
  EXPECT_EQ(v->y, expected.y) << what;
}

}  // namespace testing_support
