/*
 * Holds presents to a steady rate by sleeping until absolute slot times counted from an origin,
 * which moves only when a frame is late.
 */
#include "platform/sdl/frame_pacer.h"

#include <cassert>
#include <thread>

namespace platform {

Nanoseconds SteadyClock::Now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

void SteadyClock::SleepUntil(Nanoseconds t) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(t));
}

FramePacer::FramePacer(Clock& clock, int frames_per_second)
    : clock_(clock), frames_per_second_(frames_per_second), origin_(clock.Now()) {
  assert(frames_per_second > 0 && "the frame rate must be positive");
}

Nanoseconds FramePacer::SlotTime(std::int64_t slot) const {
  const std::int64_t ns_per_second = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
  // Multiplying before dividing drops less: at 60 frames per second slot 3 falls 50,000,000 ns
  // after the origin, not 3 * 16,666,666.
  return origin_ + Nanoseconds(slot * ns_per_second / frames_per_second_);
}

void FramePacer::WaitForNextSlot() {
  const Nanoseconds slot = SlotTime(slots_done_ + 1);
  const Nanoseconds now = clock_.Now();
  if (now > slot) {
    // Late: this frame takes the present moment as its slot and the schedule follows on.
    origin_ = now;
    // The next call then aims one full period after this late frame.
    slots_done_ = 0;
    return;
  }
  clock_.SleepUntil(slot);
  ++slots_done_;
}

}  // namespace platform
