// The rasterizer's pixels: which pixels a line and an oval set, where, and nothing else.
#include "platform/sdl/canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using platform::Canvas;
using Pixels = std::set<std::pair<int, int>>;

Pixels WhitePixels(const Canvas& canvas) {
  Pixels white;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const auto pixel = canvas.Pixel(x, y);
      if (pixel == Canvas::kDrawColour)
        white.insert({x, y});
      else
        EXPECT_EQ(pixel, Canvas::kClearColour) << "at " << x << "," << y;
    }
  }
  return white;
}

Pixels Row(int y, int x_from, int x_to) {
  Pixels row;
  for (int x = x_from; x <= x_to; ++x) row.insert({x, y});
  return row;
}

struct LineCase {
  float x1, y1, x2, y2;
  Pixels expected;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

class CanvasLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CanvasLineTest, PlotsExactlyTheseWithBothEnds) {
  const LineCase& c = GetParam();
  Canvas canvas(20, 12);
  canvas.Line(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(WhitePixels(canvas), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CanvasLineTest,
    testing::Values(LineCase{3, 4, 3, 4, {{3, 4}}},                          // a point
                    LineCase{2, 5, 6, 5, Row(5, 2, 6)},                      // horizontal
                    LineCase{6, 5, 2, 5, Row(5, 2, 6)},                      // drawn backwards
                    LineCase{4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},  // vertical
                    LineCase{1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},  // diagonal
                    LineCase{4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},  // anti-diagonal
                    LineCase{0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
                    LineCase{2.7f, 5.2f, 6.9f, 5.99f, Row(5, 2, 6)},   // fractions floor
                    LineCase{-3, -3, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},  // clipped at the corner
                    LineCase{15, 10, 25, 10, Row(10, 15, 19)},         // clipped at the edge
                    LineCase{-5, 3, -1, 3, {}},                        // wholly outside
                    LineCase{
                        1, 1, std::numeric_limits<float>::quiet_NaN(), 4, {}},  // not a position
                    LineCase{1, 1, std::numeric_limits<float>::infinity(), 4, {}}));

// The walk that lines took before they were clipped: every pixel from the first end's pixel to
// the last's, kept where inside the canvas. Its cost grows with the line's length, so it serves
// only ends within a few million pixels.
Pixels UnclippedWalk(float x1, float y1, float x2, float y2, int width, int height) {
  std::int64_t x = std::int64_t(std::floor(x1)), y = std::int64_t(std::floor(y1));
  const std::int64_t end_x = std::int64_t(std::floor(x2)), end_y = std::int64_t(std::floor(y2));
  const std::int64_t dx = std::abs(end_x - x), dy = -std::abs(end_y - y);
  const std::int64_t step_x = x < end_x ? 1 : -1, step_y = y < end_y ? 1 : -1;
  std::int64_t error = dx + dy;
  Pixels pixels;
  for (;;) {
    if (x >= 0 && x < width && y >= 0 && y < height)
      pixels.insert({int(x), int(y)});
    if (x == end_x && y == end_y)
      return pixels;
    const std::int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

Pixels LinePixels(float x1, float y1, float x2, float y2, int width = 40, int height = 30) {
  Canvas canvas(width, height);
  canvas.Line(x1, y1, x2, y2);
  return WhitePixels(canvas);
}

// Lines with ends outside the canvas, even far outside, plot just the pixels of the whole walk
// that fall inside it: random segments, with whole ends (ties, straight and 45-degree lines,
// points) and fractional ones.
TEST(CanvasClippedLineTest, PlotsWhatTheWholeWalkPlotsInside) {
  std::mt19937 random(20261221);
  std::uniform_real_distribution<float> x_in(-120, 160), y_in(-90, 120);
  std::uniform_int_distribution<int> whole_x(-60, 100), whole_y(-45, 75);
  for (int i = 0; i < 20000; ++i) {
    const bool whole = i % 2 == 0;
    const float x1 = whole ? float(whole_x(random)) : x_in(random);
    const float y1 = whole ? float(whole_y(random)) : y_in(random);
    const float x2 = whole ? float(whole_x(random)) : x_in(random);
    const float y2 = whole ? float(whole_y(random)) : y_in(random);
    ASSERT_EQ(LinePixels(x1, y1, x2, y2), UnclippedWalk(x1, y1, x2, y2, 40, 30))
        << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")";
  }
}

// The same with one end millions of pixels away, up to the largest distance the old walk
// could reach, where the walk's arithmetic on offsets is at its largest.
TEST(CanvasClippedLineTest, PlotsWhatTheWholeWalkPlotsForDistantEnds) {
  std::mt19937 random(12);
  std::uniform_real_distribution<float> near(-20, 60), far(-3e6f, 3e6f);
  const float limit = 1 << 24;
  std::vector<std::array<float, 4>> lines = {
      {-limit, -limit, 30.5f, 20.25f}, {limit, 7.5f, -limit, 13.5f}, {3.5f, limit, 17.25f, -limit}};
  for (int i = 0; i < 30; ++i)
    lines.push_back({near(random), near(random), far(random), far(random)});
  for (const auto& [x1, y1, x2, y2] : lines) {
    ASSERT_EQ(LinePixels(x1, y1, x2, y2), UnclippedWalk(x1, y1, x2, y2, 40, 30))
        << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")";
  }
}

struct FarCase {
  const char* name;
  float x1, y1, x2, y2;                      // a line with an end, or both, beyond any walk
  float near_x1, near_y1, near_x2, near_y2;  // the same line with its ends near the canvas
};

void PrintTo(const FarCase& c, std::ostream* os) {
  *os << c.name;
}

class CanvasFarLineTest : public testing::TestWithParam<FarCase> {};

// A far end is not moved in: the line keeps its angle and place, and plots what the same line
// with near ends plots. (The cases' slopes give no ties that the far end's rounding could
// turn the other way.)
TEST_P(CanvasFarLineTest, PlotsAsTheSameLineWithNearEnds) {
  const FarCase& c = GetParam();
  const Pixels near = LinePixels(c.near_x1, c.near_y1, c.near_x2, c.near_y2);
  EXPECT_FALSE(near.empty());
  EXPECT_EQ(LinePixels(c.x1, c.y1, c.x2, c.y2), near);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CanvasFarLineTest,
    testing::Values(
        FarCase{"FarEndAtAShallowAngle", 2.5f, 3.5f, 3e30f, 1e30f, 2.5f, 3.5f, 3002.5f, 1003.5f},
        FarCase{"FarEndAtASteepAngle", 15.5f, 10.5f, -1e30f, -3e30f, 15.5f, 10.5f, -984.5f,
                -2989.5f},
        FarCase{"FarEndAtTheLimitOfFloats", 5.5f, 5.5f, std::numeric_limits<float>::max(), 5.5f,
                5.5f, 5.5f, 100, 5.5f},
        FarCase{"BothEndsFarAcross", -1e30f, 5, 1e30f, 5, -100, 5, 100, 5},
        FarCase{"BothEndsFarDown", 7, -1e30f, 7, 1e30f, 7, -100, 7, 100},
        FarCase{"BothEndsFarDiagonal", -1e30f, -1e30f, 1e30f, 1e30f, -100, -100, 100, 100},
        FarCase{"BothEndsFarAtAShallowAngle", -4e30f, -1e30f, 4e30f, 1e30f, -4000, -1000, 4000,
                1000}),
    [](const testing::TestParamInfo<FarCase>& info) { return info.param.name; });

struct MissCase {
  const char* name;
  float x1, y1, x2, y2;
};

void PrintTo(const MissCase& c, std::ostream* os) {
  *os << c.name;
}

class CanvasFarMissTest : public testing::TestWithParam<MissCase> {};

TEST_P(CanvasFarMissTest, PlotsNothing) {
  const MissCase& c = GetParam();
  EXPECT_TRUE(LinePixels(c.x1, c.y1, c.x2, c.y2).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CanvasFarMissTest,
    testing::Values(MissCase{"PassesAbove", -1e30f, -5, 1e30f, -5},
                    MissCase{"PassesLeft", -3, -1e30f, -3, 1e30f},
                    MissCase{"PassesBeyondTheCorner", -1.5f, 0.5f, 1e30f, -1e30f},
                    MissCase{"StaysBeyondOneSide", 1e30f, -1e30f, 2e30f, 1e30f},
                    MissCase{"MissesTheWholePlane", 1e30f, -2e30f, -2e30f, 1e30f},
                    MissCase{"PointsAway", 10, -5, 20, -1e30f}),
    [](const testing::TestParamInfo<MissCase>& info) { return info.param.name; });

// A line's cost is bounded by the canvas whatever its ends. frame_bench measures that cost; here
// a walk out to the far points, some 90 ms a line and three minutes for these, fails a bound
// that even a loaded sanitizer build stays far within (it takes a quarter of a second there).
TEST(CanvasClippedLineTest, FarLinesCostNoMoreThanCrossingTheCanvas) {
  Canvas canvas(800, 600);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {
    const float far = i % 2 ? 1e30f : -1e30f;
    canvas.Line(400, 300, far, far * float(i % 7 - 3) / 5);
    canvas.Line(far, -far, -far, far);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The 6 x 6 disc the engine draws for a particle: 4, 6, 6, 6, 6 and 4 pixels wide, touching
// every side of its box and nothing outside it.
Pixels Disc6(int left, int top) {
  Pixels disc;
  const int widths[6] = {4, 6, 6, 6, 6, 4};
  for (int row = 0; row < 6; ++row) {
    const int inset = (6 - widths[row]) / 2;
    for (const auto& p : Row(top + row, left + inset, left + 5 - inset)) disc.insert(p);
  }
  return disc;
}

TEST(CanvasOvalTest, SixBySixBoxGivesTheRoundDisc) {
  Canvas canvas(20, 12);
  canvas.FillOval(3, 2, 6, 6);
  EXPECT_EQ(WhitePixels(canvas), Disc6(3, 2));
}

TEST(CanvasOvalTest, FractionalBoxSnapsToPixels) {
  Canvas canvas(20, 12);
  canvas.FillOval(3.5f, 2.25f, 6, 6);
  EXPECT_EQ(WhitePixels(canvas), Disc6(3, 2));
}

TEST(CanvasOvalTest, WideBoxGivesAnEllipseTouchingEachSide) {
  Canvas canvas(20, 12);
  canvas.FillOval(1, 1, 10, 4);
  Pixels expected = Row(1, 3, 8);
  for (const auto& rows : {Row(2, 1, 10), Row(3, 1, 10), Row(4, 3, 8)})
    expected.insert(rows.begin(), rows.end());
  EXPECT_EQ(WhitePixels(canvas), expected);
}

TEST(CanvasOvalTest, ClippedAtTheCanvasEdge) {
  Canvas canvas(20, 12);
  canvas.FillOval(-3, -3, 6, 6);
  Pixels expected;
  for (const auto& p : Disc6(-3, -3)) {
    if (p.first >= 0 && p.second >= 0)
      expected.insert(p);
  }
  EXPECT_EQ(WhitePixels(canvas), expected);
}

TEST(CanvasOvalTest, EmptyOrInvalidBoxDrawsNothing) {
  Canvas canvas(20, 12);
  canvas.FillOval(3, 3, 0, 6);
  canvas.FillOval(3, 3, 6, -2);
  canvas.FillOval(std::nanf(""), 3, 6, 6);
  EXPECT_TRUE(WhitePixels(canvas).empty());
}

TEST(CanvasTest, ClearBlackensEveryPixel) {
  Canvas canvas(20, 12);
  canvas.Line(0, 0, 19, 11);
  canvas.FillOval(5, 5, 6, 6);
  canvas.Clear();
  EXPECT_TRUE(WhitePixels(canvas).empty());
}

}  // namespace
