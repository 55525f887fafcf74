// A draw target that runs a test's code at every line or oval the engine draws, so that a
// test can look at, or change, a world in the middle of a step.
#pragma once

#include <functional>

#include "tests/support/current_target.h"

namespace testing_support {

class HookTarget final : public CurrentTarget {
 public:
  // Called with the count of lines (or ovals) drawn before this one.
  std::function<void(int)> on_line = [](int) {};
  std::function<void(int)> on_oval = [](int) {};

  void Clear() override {}
  void Line(float, float, float, float) override { on_line(lines_++); }
  void FillOval(float, float, float, float) override { on_oval(ovals_++); }
  void Present() override {}

  int lines() const { return lines_; }
  int ovals() const { return ovals_; }

 private:
  int lines_ = 0;
  int ovals_ = 0;
};

}  // namespace testing_support
