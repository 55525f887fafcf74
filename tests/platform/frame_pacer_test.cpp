// The pacing schedule, driven by a clock the test moves: a frame's work advances the clock,
// and the pacer's sleep jumps it to the time asked for.
#include "platform/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::Nanoseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

class FakeClock final : public platform::Clock {
 public:
  Nanoseconds Now() override {
    ++reads;
    return now;
  }
  void SleepUntil(Nanoseconds t) override {
    ++sleeps;
    now = std::max(now, t);
  }

  Nanoseconds now{seconds(5)};  // an origin other than zero
  int reads = 0;
  int sleeps = 0;
};

// Slot k of a schedule of 60 frames per second that starts at origin.
Nanoseconds Slot(Nanoseconds origin, long k) {
  return origin + Nanoseconds(k * 1'000'000'000 / 60);
}

// Runs one frame per entry of work (the time the frame's work takes, then the paced present)
// and returns the moment of each present.
std::vector<Nanoseconds> PresentTimes(FakeClock& clock, const std::vector<Nanoseconds>& work) {
  platform::FramePacer pacer(clock, 60);
  std::vector<Nanoseconds> presents;
  for (Nanoseconds w : work) {
    clock.now += w;
    pacer.WaitForNextSlot();
    presents.push_back(clock.now);
  }
  return presents;
}

TEST(FramePacerTest, OnTimeFramesKeepSixtyFramesPerSecondWithoutDrift) {
  FakeClock clock;
  const Nanoseconds origin = clock.now;
  const std::vector<Nanoseconds> work(600, milliseconds(5));
  const auto presents = PresentTimes(clock, work);
  for (long k = 1; k <= 600; ++k) ASSERT_EQ(presents[k - 1], Slot(origin, k)) << "frame " << k;
  EXPECT_EQ(presents[59], origin + seconds(1));
  EXPECT_EQ(presents[599], origin + seconds(10));
  // One look at the clock and one sleep per frame: the wait sleeps, it does not poll.
  EXPECT_EQ(clock.reads, 1 + 600);
  EXPECT_EQ(clock.sleeps, 600);
}

struct LateCase {
  const char* name;
  Nanoseconds late_work;  // the work of frame 2; every other frame takes 5 ms
};

void PrintTo(const LateCase& c, std::ostream* os) {
  *os << c.name;
}

class LateFrameTest : public testing::TestWithParam<LateCase> {};

// A late frame is shown at once and the schedule restarts from it: the frames after it keep
// a full slot apart, with no burst of catch-up frames.
TEST_P(LateFrameTest, IsShownAtOnceAndMovesTheScheduleOn) {
  FakeClock clock;
  const Nanoseconds origin = clock.now;
  std::vector<Nanoseconds> work(62, milliseconds(5));
  work[1] = GetParam().late_work;
  const auto presents = PresentTimes(clock, work);

  EXPECT_EQ(presents[0], Slot(origin, 1));
  const Nanoseconds late_present = presents[0] + GetParam().late_work;
  EXPECT_EQ(presents[1], late_present) << "the late frame waits for nothing";
  for (long k = 1; k <= 60; ++k)
    ASSERT_EQ(presents[1 + k], Slot(late_present, k)) << k << " frames after the late one";
}

INSTANTIATE_TEST_SUITE_P(Lateness, LateFrameTest,
                         testing::Values(LateCase{"SlightlyLate", milliseconds(17)},
                                         LateCase{"VeryLate", milliseconds(100)},
                                         LateCase{"LongStall", seconds(10)}),
                         [](const testing::TestParamInfo<LateCase>& info) {
                           return info.param.name;
                         });

TEST(FramePacerTest, FrameFinishingExactlyOnItsSlotStaysOnSchedule) {
  FakeClock clock;
  const Nanoseconds origin = clock.now;
  const Nanoseconds first_slot = Slot(origin, 1) - origin;
  const auto presents = PresentTimes(clock, {first_slot, milliseconds(5)});
  EXPECT_EQ(presents[0], Slot(origin, 1));
  EXPECT_EQ(presents[1], Slot(origin, 2));
}

}  // namespace
