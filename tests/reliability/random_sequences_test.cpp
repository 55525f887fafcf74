// Randomized sequences of the engine's operations, with every invariant checked after every
// operation. Each seed of the fixed list is its own test (--gtest_filter='*Seeds*/3' runs
// one); VERLET2D_SEED=n (and optionally VERLET2D_OPS=count) runs any other seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <string>

#include "tests/reliability/world_driver.h"

namespace {

using reliability::Op;

class SeededChoices final : public reliability::Choices {
 public:
  explicit SeededChoices(std::uint32_t seed) : random_(seed) {}

  std::uint32_t Below(std::uint32_t n) override {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random_);
  }
  // Mostly plain coordinates and small offsets; one in four from the edges of the domain.
  float Float() override {
    switch (Below(8)) {
      case 0:
      case 1:
        return reliability::kEdgeFloats[Below(std::size(reliability::kEdgeFloats))];
      case 2:
      case 3:
        return std::uniform_real_distribution<float>(-5.0f, 5.0f)(random_);
      default:
        return std::uniform_real_distribution<float>(0.0f, 800.0f)(random_);
    }
  }
  std::uint8_t Byte() override { return static_cast<std::uint8_t>(Below(256)); }

 private:
  std::mt19937 random_;
};

// Phases that fill the worlds past their first growths and then empty them again.
Op PickOp(SeededChoices& choices, bool filling) {
  struct Weighted {
    Op op;
    int fill, drain;
  };
  static const Weighted kWeights[] = {
      {Op::kCreateParticle, 40, 2},
      {Op::kRemoveParticle, 4, 30},
      {Op::kCreateConstraint, 40, 2},
      {Op::kRemoveConstraint, 4, 30},
      {Op::kMove, 3, 3},
      {Op::kPosition, 3, 3},
      {Op::kSetVelocity, 3, 3},
      {Op::kGetVelocity, 2, 2},
      {Op::kSetElasticity, 3, 3},
      {Op::kSetLength, 3, 3},
      {Op::kSetIterations, 1, 1},
      {Op::kAddProperty, 2, 2},
      {Op::kRemoveProperty, 2, 2},
      {Op::kAddPropertyInit, 1, 1},
      {Op::kRemovePropertyInit, 1, 1},
      {Op::kAppendForeign, 1, 1},
      {Op::kInit, 1, 1},
      {Op::kStep, 8, 8},
      {Op::kFill, 1, 0},
      {Op::kSetMass, 1, 1},
      {Op::kNullArgument, 1, 1},
      {Op::kArm, 0, 2},  // its replacements would empty the worlds as they fill
      {Op::kEcho, 1, 1},
      {Op::kDropEcho, 1, 1},
      {Op::kDropForeign, 1, 1},
      {Op::kHole, 1, 1},
  };
  int total = 0;
  for (const auto& w : kWeights) total += filling ? w.fill : w.drain;
  int pick = static_cast<int>(choices.Below(static_cast<std::uint32_t>(total)));
  for (const auto& w : kWeights) {
    pick -= filling ? w.fill : w.drain;
    if (pick < 0)
      return w.op;
  }
  return Op::kStep;
}

struct Reach {
  std::size_t particles = 0, constraints = 0;
};

// Runs one seed; fails with the seed, the operation and the last few operations before it.
// After each operation the driver checks what it changed, and everything every kFullCheck
// operations and at the end.
Reach RunSeed(std::uint32_t seed, int operations) {
  constexpr int kPhase = 600;  // two filling phases, then two draining phases
  constexpr int kFullCheck = 16;
  SeededChoices choices(seed);
  reliability::WorldDriver driver;
  Reach reach;
  std::deque<std::string> recent;
  std::string fault = driver.Check();
  for (int i = 0; i < operations && fault.empty(); ++i) {
    const bool filling = (i / kPhase) % 4 < 2;
    recent.push_back(driver.Apply(PickOp(choices, filling), choices));
    if (recent.size() > kFullCheck)
      recent.pop_front();
    fault =
        (i + 1) % kFullCheck == 0 || i + 1 == operations ? driver.Check() : driver.CheckChanged();
    for (int w = 0; w < reliability::WorldDriver::kWorlds; ++w) {
      reach.particles = std::max(reach.particles, driver.LiveParticles(w));
      reach.constraints = std::max(reach.constraints, driver.LiveConstraints(w));
    }
  }
  if (!fault.empty()) {
    std::string trace;
    for (const auto& line : recent) trace += "\n  " + line;
    ADD_FAILURE() << "seed " << seed << ": " << fault << "\nlast operations:" << trace;
  }
  return reach;
}

constexpr int kOperations = 4800;

class RandomSequences : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomSequences, KeepEveryInvariant) {
  const Reach reach = RunSeed(GetParam(), kOperations);
  // Otherwise the growth of the arrays past 100 and 200 slots went untested.
  EXPECT_GT(reach.particles, 200u);
  EXPECT_GT(reach.constraints, 200u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSequences, ::testing::Range(1u, 17u));

TEST(RandomSequencesGivenSeed, KeepEveryInvariant) {
  const char* seed = std::getenv("VERLET2D_SEED");
  if (!seed)
    GTEST_SKIP() << "set VERLET2D_SEED (and optionally VERLET2D_OPS) to run a given seed";
  const char* ops = std::getenv("VERLET2D_OPS");
  RunSeed(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)),
          ops ? std::atoi(ops) : kOperations);
}

}  // namespace
