#include <gtest/gtest.h>

#include "engine/object_array.h"

namespace {
using namespace verlet2d;

TEST(ArrayTest, CreateGivesEmptyArrayOfCount) {
  auto a = Array::Create(100);
  EXPECT_EQ(a->last, 0);
  EXPECT_EQ(a->length(), -1);
  EXPECT_EQ(a->a->Length(), 100);
}
}  // namespace
