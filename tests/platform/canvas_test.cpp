// The rasterizer's pixels: which pixels a line and an oval set, where, and nothing else.
#include "platform/sdl/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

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
