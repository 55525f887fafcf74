// Frame pacing. SDL presents at once and waits for nothing (no vertical-blank wait); this layer
// adds the schedule: each present waits for the next slot of a fixed number of frames per
// second. A frame that misses its slot is shown at once and the schedule restarts from that
// moment, so a late frame is never followed by a burst of catch-up frames.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

using Nanoseconds = std::chrono::nanoseconds;

// Where the pacer reads the time and how it waits; the demo uses SteadyClock, tests a clock
// they move themselves.
class Clock {
 public:
  virtual ~Clock() = default;
  // Time since an arbitrary fixed origin.
  virtual Nanoseconds Now() = 0;
  // Blocks the thread (without spinning) until Now() >= t.
  virtual void SleepUntil(Nanoseconds t) = 0;
};

class SteadyClock final : public Clock {
 public:
  Nanoseconds Now() override;
  void SleepUntil(Nanoseconds t) override;
};

class FramePacer final {
 public:
  // The schedule starts now with slots every 1/frames_per_second seconds; frames_per_second > 0.
  FramePacer(Clock& clock, int frames_per_second);

  // Waits for the next slot, or returns at once when it has passed; call before each present.
  void WaitForNextSlot();

 private:
  Nanoseconds SlotTime(std::int64_t slot) const;

  Clock& clock_;
  const int frames_per_second_;
  // The schedule: slot n falls n/frames_per_second seconds after origin_, computed from the
  // origin each time so that rounding never accumulates.
  Nanoseconds origin_;
  std::int64_t slots_done_ = 0;
};

}  // namespace platform
