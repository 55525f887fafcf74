#include "platform/sdl/canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// Shapes are held within this square, |x| and |y| at most 2^24, before they become pixels, so
// that pixel coordinates and the arithmetic on them are exact in 64-bit integers. A line is
// clipped to it; an oval's box is clamped, the clamped part being off the canvas anyway.
constexpr double kFar = 1 << 24;

bool Finite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

std::int64_t PixelOf(double v) {
  return static_cast<std::int64_t>(std::floor(std::clamp(v, -kFar, kFar)));
}

struct Point {
  double x, y;
};

// The line through two points, as dx y - dy x + c = 0. Its constant c = x1 y2 - y1 x2 is
// exact but for one rounding, as products of floats are exact in double; so a point on a side
// of the square lands on the line however far the ends are. Walking from a far end along the
// segment instead would lose the line's place in that end's rounding. A line along an axis
// keeps its coordinate exactly.
struct Line2 {
  Line2(float x1, float y1, float x2, float y2)
      : x1(x1),
        y1(y1),
        dx(double(x2) - x1),
        dy(double(y2) - y1),
        c(x1 * double(y2) - y1 * double(x2)) {}
  double YAt(double x) const { return dy == 0 ? y1 : (dy * x - c) / dx; }
  double XAt(double y) const { return dx == 0 ? x1 : (dx * y + c) / dy; }
  double x1, y1, dx, dy, c;
};

// The point where the segment from end to the other end enters the square, for an end
// outside it: first onto the side it is beyond in x, then, if that point is still beyond a
// side in y, onto that one. The other end is not beyond the same side (the caller has
// rejected such segments), so each move is along a line that crosses that side.
Point EnterFar(Point end, const Line2& line) {
  if (std::abs(end.x) > kFar) {
    const double side = std::copysign(kFar, end.x);
    end = {side, line.YAt(side)};
  }
  if (std::abs(end.y) > kFar) {
    const double side = std::copysign(kFar, end.y);
    end = {line.XAt(side), side};
  }
  return end;
}

// Clips the segment to the square; an end inside it stays exactly as it is. False when the
// segment misses the square. One pixel of slack absorbs the rounding at the square's sides;
// whatever it lets through lies some 2^24 pixels from any canvas.
bool ClipToFar(float x1, float y1, float x2, float y2, Point& from, Point& to) {
  const auto beyond_same_side = [](double a, double b) {
    return (a > kFar && b > kFar) || (a < -kFar && b < -kFar);
  };
  if (beyond_same_side(x1, x2) || beyond_same_side(y1, y2))
    return false;
  const Line2 line(x1, y1, x2, y2);
  from = EnterFar({x1, y1}, line);
  to = EnterFar({x2, y2}, line);
  for (const Point& p : {from, to}) {
    if (std::abs(p.x) > kFar + 1 || std::abs(p.y) > kFar + 1)
      return false;
  }
  return true;
}

// One axis of a line's walk: its pixels are first + step * offset for offsets 0 to length.
struct WalkAxis {
  WalkAxis(std::int64_t from, std::int64_t to)
      : first(from), step(to < from ? -1 : 1), length(std::abs(to - from)) {}

  std::int64_t PixelAt(std::int64_t offset) const { return first + step * offset; }
  // The first and last offsets whose pixels lie in [0, size); first > last when none do.
  std::pair<std::int64_t, std::int64_t> OffsetsWithin(int size) const {
    const std::int64_t at_zero = -step * first, at_end = step * (size - 1 - first);
    return {std::max<std::int64_t>(std::min(at_zero, at_end), 0),
            std::min(std::max(at_zero, at_end), length)};
  }

  std::int64_t first, step, length;
};

// The smallest integer >= n / d, for d > 0.
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
  return n >= 0 ? (n + d - 1) / d : -(-n / d);
}

// Bresenham's line from the first end's pixel to the last's, in integers so that the same
// ends always give the same pixels. Along the major axis (the longer one) it takes every
// pixel; at major offset k its minor offset is the nearest to the ideal line's,
// k * rise / run (rise and run being the minor and major lengths), halves rounded toward the
// last end: floor((2 rise k + run) / (2 run)). Being monotone in both axes, the walk has its
// pixels inside the canvas in one run of major offsets, found directly, so the cost is
// bounded by the canvas's size wherever the ends lie.
struct Walk {
  Walk(const WalkAxis& major, const WalkAxis& minor)
      : major(major),
        minor(minor),
        run(std::max<std::int64_t>(major.length, 1)),
        rise(minor.length) {}

  std::int64_t MinorAt(std::int64_t k) const { return (2 * rise * k + run) / (2 * run); }
  // The remainder of 2 rise k + run that carries from pixel to pixel: Bresenham's error term.
  std::int64_t RemainderAt(std::int64_t k) const { return (2 * rise * k + run) % (2 * run); }

  // The first and last major offsets whose pixels lie in a canvas of major_size by minor_size
  // pixels along the two axes; first > last when none do.
  std::pair<std::int64_t, std::int64_t> Within(int major_size, int minor_size) const {
    auto [first, last] = major.OffsetsWithin(major_size);
    const auto [minor_first, minor_last] = minor.OffsetsWithin(minor_size);
    if (minor_first > minor_last)
      return {1, 0};
    if (rise > 0) {
      // The first major offset whose minor offset reaches m: ceil((2 m - 1) run / (2 rise)).
      const auto first_reaching = [&](std::int64_t m) {
        return CeilDiv((2 * m - 1) * run, 2 * rise);
      };
      first = std::max(first, first_reaching(minor_first));
      last = std::min(last, first_reaching(minor_last + 1) - 1);
    }
    return {first, last};
  }

  WalkAxis major, minor;
  std::int64_t run;  // 1 for a single pixel
  std::int64_t rise;
};

}  // namespace

void PixelBox::Include(const PixelBox& other) {
  if (other.Empty())
    return;
  if (Empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * height, kClearColour) {
  assert(width > 0 && height > 0 && "a canvas needs at least one pixel");
  assert(width <= kFar && height <= kFar && "a canvas reaches at most 2^24 pixels across");
}

std::uint32_t Canvas::Pixel(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_ && "pixel outside the canvas");
  return pixels_[std::size_t(y) * width_ + x];
}

void Canvas::Clear() {
  for (int y = drawn_.top; y < drawn_.bottom; ++y) {
    const auto row = pixels_.begin() + std::ptrdiff_t(y) * width_;
    std::fill(row + drawn_.left, row + drawn_.right, kClearColour);
  }
  changed_.Include(drawn_);
  drawn_ = {};
}

PixelBox Canvas::TakeChanged() {
  return std::exchange(changed_, {});
}

void Canvas::MarkDrawn(const PixelBox& box) {
  drawn_.Include(box);
  changed_.Include(box);
}

void Canvas::Plot(std::int64_t x, std::int64_t y) {
  if (x >= 0 && x < width_ && y >= 0 && y < height_)
    pixels_[std::size_t(y) * width_ + std::size_t(x)] = kDrawColour;
}

void Canvas::Line(float x1, float y1, float x2, float y2) {
  Point from, to;
  if (!Finite(x1, y1, x2, y2) || !ClipToFar(x1, y1, x2, y2, from, to))
    return;
  const WalkAxis x(PixelOf(from.x), PixelOf(to.x)), y(PixelOf(from.y), PixelOf(to.y));
  const bool x_major = x.length >= y.length;
  const Walk walk(x_major ? x : y, x_major ? y : x);
  const auto [first, last] = walk.Within(x_major ? width_ : height_, x_major ? height_ : width_);
  if (first > last)
    return;
  const auto pixel_at = [&](std::int64_t k) {
    const std::int64_t along = walk.major.PixelAt(k), across = walk.minor.PixelAt(walk.MinorAt(k));
    return x_major ? std::pair{along, across} : std::pair{across, along};
  };
  const auto [first_x, first_y] = pixel_at(first);
  const auto [last_x, last_y] = pixel_at(last);
  MarkDrawn({int(std::min(first_x, last_x)), int(std::min(first_y, last_y)),
             int(std::max(first_x, last_x)) + 1, int(std::max(first_y, last_y)) + 1});

  // Every pixel from first to last is inside, so the walk steps through the pixels' indices.
  const std::ptrdiff_t along = walk.major.step * (x_major ? 1 : width_);
  const std::ptrdiff_t across = walk.minor.step * (x_major ? width_ : 1);
  const std::int64_t twice_rise = 2 * walk.rise, twice_run = 2 * walk.run;
  std::ptrdiff_t index = first_y * width_ + first_x;
  std::int64_t remainder = walk.RemainderAt(first);
  for (std::int64_t k = first; k <= last; ++k) {
    pixels_[std::size_t(index)] = kDrawColour;
    index += along;
    remainder += twice_rise;
    if (remainder >= twice_run) {
      remainder -= twice_run;
      index += across;
    }
  }
}

// Works in half-pixel units, where the box's centre (cx, cy) and every pixel centre have whole
// coordinates: a pixel at offset (dx, dy) is inside when (dx / w)^2 + (dy / h)^2 <= 1, that is
// dx^2 h^2 + dy^2 w^2 <= w^2 h^2. Evaluated in double, which is exact for boxes up to thousands
// of pixels across.
void Canvas::FillOval(float x, float y, float w, float h) {
  if (!Finite(x, y, w, h))
    return;
  const std::int64_t left = PixelOf(x), top = PixelOf(y);
  const std::int64_t box_w = PixelOf(x + w) - left, box_h = PixelOf(y + h) - top;
  if (box_w <= 0 || box_h <= 0)
    return;
  const std::int64_t cx = 2 * left + box_w, cy = 2 * top + box_h;
  const double limit = double(box_w) * box_w * double(box_h) * box_h;
  const std::int64_t first_row = std::max<std::int64_t>(top, 0);
  const std::int64_t last_row = std::min<std::int64_t>(top + box_h, height_) - 1;
  const std::int64_t first_col = std::max<std::int64_t>(left, 0);
  const std::int64_t last_col = std::min<std::int64_t>(left + box_w, width_) - 1;
  MarkDrawn({int(first_col), int(first_row), int(last_col) + 1, int(last_row) + 1});
  for (std::int64_t py = first_row; py <= last_row; ++py) {
    const double dy = double(2 * py + 1 - cy);
    for (std::int64_t px = first_col; px <= last_col; ++px) {
      const double dx = double(2 * px + 1 - cx);
      if (dx * dx * double(box_h) * box_h + dy * dy * double(box_w) * box_w <= limit)
        Plot(px, py);
    }
  }
}

}  // namespace platform
