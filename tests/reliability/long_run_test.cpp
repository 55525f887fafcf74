// The demo's scene stepped headless for 36,000 steps, ten minutes of frames: its centre stays
// put, it stays inside its bounds, and the process does not grow.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "demo/scene.h"
#include "tests/support/engine_fixture.h"

namespace {

// AddressSanitizer holds freed blocks back on purpose, so the resident size grows with every
// allocation there; its leak checker watches memory in that build instead.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif
#ifdef UNDER_ADDRESS_SANITIZER
constexpr bool kResidentSizeMeaningful = false;
#else
constexpr bool kResidentSizeMeaningful = true;
#endif

// Resident pages, the second figure of /proc/self/statm.
long ResidentPages() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident;
}

class LongRunTest : public testing_support::EngineTest {};

TEST_F(LongRunTest, DemoSceneKeepsItsCentreBoundsAndMemory) {
  constexpr int kSteps = 36000;
  const auto scene = demo::BuildScene();
  long resident_at_1000 = 0;
  for (int step = 1; step <= kSteps; ++step) {
    scene.world->Update();
    double sum_x = 0, sum_y = 0;
    for (const auto& p : scene.particles) {
      const float x = p->pos->x, y = p->pos->y;
      // One failure says all; a broken run would otherwise report thousands of steps.
      ASSERT_TRUE(x >= 279.0f && x <= 421.0f && y >= 279.0f && y <= 421.0f)
          << "step " << step << ": a particle at (" << x << ", " << y << ")";
      sum_x += x;
      sum_y += y;
    }
    ASSERT_NEAR(sum_x / 4, 350.0, 0.001) << "step " << step;
    ASSERT_NEAR(sum_y / 4, 350.0, 0.001) << "step " << step;
    if (step == 1000)
      resident_at_1000 = ResidentPages();
  }
  if (kResidentSizeMeaningful) {
    EXPECT_NEAR(ResidentPages(), resident_at_1000, 2)
        << "resident pages after 1,000 steps, then " << kSteps;
  }
}

}  // namespace
