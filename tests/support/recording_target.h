// A draw target that records every call in order, for tests that check what a step drew.
#pragma once

#include <vector>

#include "tests/support/current_target.h"

namespace testing_support {

struct DrawCall {
  enum class Kind { kClear, kLine, kOval, kPresent };
  Kind kind;
  float a = 0, b = 0, c = 0, d = 0;  // line: x1 y1 x2 y2; oval: x y w h

  bool operator==(const DrawCall&) const = default;
};

class RecordingTarget final : public CurrentTarget {
 public:
  void Clear() override { calls.push_back({DrawCall::Kind::kClear}); }
  void Line(float x1, float y1, float x2, float y2) override {
    calls.push_back({DrawCall::Kind::kLine, x1, y1, x2, y2});
  }
  void FillOval(float x, float y, float w, float h) override {
    calls.push_back({DrawCall::Kind::kOval, x, y, w, h});
  }
  void Present() override { calls.push_back({DrawCall::Kind::kPresent}); }

  std::vector<DrawCall> OfKind(DrawCall::Kind kind) const {
    std::vector<DrawCall> out;
    for (const auto& call : calls) {
      if (call.kind == kind)
        out.push_back(call);
    }
    return out;
  }

  std::vector<DrawCall> calls;
};

inline DrawCall Line(float x1, float y1, float x2, float y2) {
  return {DrawCall::Kind::kLine, x1, y1, x2, y2};
}
inline DrawCall Oval(float x, float y, float w, float h) {
  return {DrawCall::Kind::kOval, x, y, w, h};
}

}  // namespace testing_support
