// Gives each test fresh program-wide lists, and drops them afterwards so that every world a
// test made is released (the leak checker then sees any ownership cycle).
#pragma once

#include <gtest/gtest.h>

#include "engine/function_ptr.h"
#include "engine/physics_world.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verlet2d::WorldList = std::make_shared<platform::ObjectList>();
    verlet2d::FunctionPtrList = std::make_shared<platform::ObjectList>();
  }
  void TearDown() override {
    verlet2d::WorldList.reset();
    verlet2d::FunctionPtrList.reset();
  }
};

}  // namespace testing_support
