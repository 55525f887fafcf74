// The demo's first frame rendered offscreen into the window's canvas: the square's six
// segments in white where the scene starts, its four discs at their boxes, black elsewhere.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "demo/scene.h"
#include "platform/draw.h"
#include "platform/sdl/canvas.h"
#include "tests/support/engine_fixture.h"

namespace {

using platform::Canvas;
using Pixels = std::set<std::pair<int, int>>;

// Draws into a canvas, as the window does, but shows nothing.
class OffscreenTarget final : public platform::DrawTarget {
 public:
  OffscreenTarget() : canvas(800, 600) { platform::SetDrawTarget(this); }
  ~OffscreenTarget() override { platform::SetDrawTarget(nullptr); }
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  void Clear() override { canvas.Clear(); }
  void Line(float x1, float y1, float x2, float y2) override { canvas.Line(x1, y1, x2, y2); }
  void FillOval(float x, float y, float w, float h) override { canvas.FillOval(x, y, w, h); }
  void Present() override {}

  Canvas canvas;
};

// The pixels of a segment that runs straight or at 45 degrees from (x, y), n steps of
// (dx, dy), both ends included.
void AddSegment(Pixels& pixels, int x, int y, int dx, int dy, int n) {
  for (int i = 0; i <= n; ++i) pixels.insert({x + i * dx, y + i * dy});
}

void AddDisc(Pixels& pixels, int left, int top) {
  const int widths[6] = {4, 6, 6, 6, 6, 4};
  for (int row = 0; row < 6; ++row) {
    const int inset = (6 - widths[row]) / 2;
    AddSegment(pixels, left + inset, top + row, 1, 0, widths[row] - 1);
  }
}

class FirstFrameTest : public testing_support::EngineTest {};

TEST_F(FirstFrameTest, ShowsTheSquareAndItsDiscsOnBlack) {
  const demo::Scene scene = demo::BuildScene();
  OffscreenTarget target;
  platform::Clear();
  scene.world->Update();

  Pixels expected;
  AddSegment(expected, 300, 300, 0, 1, 100);   // left side
  AddSegment(expected, 300, 300, 1, 1, 100);   // diagonal
  AddSegment(expected, 300, 300, 1, 0, 100);   // top side
  AddSegment(expected, 300, 400, 1, 0, 100);   // bottom side
  AddSegment(expected, 400, 300, -1, 1, 100);  // diagonal
  AddSegment(expected, 400, 400, 0, -1, 100);  // right side
  // Discs at the particles' positions after the step: the right-hand pair moved 5 apart.
  AddDisc(expected, 297, 297);
  AddDisc(expected, 297, 397);
  AddDisc(expected, 397, 402);
  AddDisc(expected, 397, 292);

  int wrong = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const auto want = expected.contains({x, y}) ? Canvas::kDrawColour : Canvas::kClearColour;
      if (target.canvas.Pixel(x, y) != want && ++wrong <= 10)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                      << target.canvas.Pixel(x, y) << ", expected " << want;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
