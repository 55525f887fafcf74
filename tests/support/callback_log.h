// World callbacks for tests: plain functions that log their calls, so that a test can see
// which callbacks a walk ran, in which order and with which world.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics_world.h"

namespace testing_support {

// Every call of a logging callback since the last Clear: its name and the world it got.
struct CallbackLog {
  static std::vector<std::pair<char, const verlet2d::PhysicsWorld*>>& Calls() {
    static std::vector<std::pair<char, const verlet2d::PhysicsWorld*>> calls;
    return calls;
  }
  // The names alone, in order of calling.
  static std::vector<char> Names() {
    std::vector<char> names;
    for (const auto& call : Calls()) names.push_back(call.first);
    return names;
  }
  static void Clear() { Calls().clear(); }
};

// A distinct world callback per name; it logs its call and returns `result`.
template <char Name, std::int32_t result = 0>
std::int32_t Logged(const verlet2d::Ref<verlet2d::PhysicsWorld>& world) {
  CallbackLog::Calls().emplace_back(Name, world.get());
  return result;
}

}  // namespace testing_support
