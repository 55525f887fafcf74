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

// As EngineTest, with a world made by PhysicsWorld::Create(800, 600, 1) for each test.
class CreatedWorldTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    world = verlet2d::PhysicsWorld::Create(800.0f, 600.0f, 1);
  }
  void TearDown() override {
    world.reset();
    EngineTest::TearDown();
  }

  verlet2d::Ref<verlet2d::PhysicsWorld> world;
};

}  // namespace testing_support
