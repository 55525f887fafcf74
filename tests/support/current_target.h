// The base of the tests' draw targets: the target is current for exactly its own lifetime.
#pragma once

#include "platform/draw.h"

namespace testing_support {

class CurrentTarget : public platform::DrawTarget {
 public:
  CurrentTarget() { platform::SetDrawTarget(this); }
  ~CurrentTarget() override { platform::SetDrawTarget(nullptr); }
  CurrentTarget(const CurrentTarget&) = delete;
  CurrentTarget& operator=(const CurrentTarget&) = delete;
};

}  // namespace testing_support
