#include "platform/sdl/canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

// Coordinates are clamped this far outside any canvas so that the conversion to an integer is
// always defined; the clamped part of a shape is off the canvas anyway.
constexpr float kFar = 1 << 24;

bool Finite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

std::int64_t PixelOf(float v) {
  return static_cast<std::int64_t>(std::floor(std::clamp(v, -kFar, kFar)));
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * height, kClearColour) {
  assert(width > 0 && height > 0 && "a canvas needs at least one pixel");
}

std::uint32_t Canvas::Pixel(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_ && "pixel outside the canvas");
  return pixels_[std::size_t(y) * width_ + x];
}

void Canvas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), kClearColour);
}

void Canvas::Plot(std::int64_t x, std::int64_t y) {
  if (x >= 0 && x < width_ && y >= 0 && y < height_)
    pixels_[std::size_t(y) * width_ + std::size_t(x)] = kDrawColour;
}

// Bresenham's line: steps one pixel at a time along the major axis, keeping the error term in
// integers so that the same endpoints always give the same pixels.
void Canvas::Line(float x1, float y1, float x2, float y2) {
  if (!Finite(x1, y1, x2, y2))
    return;
  std::int64_t x = PixelOf(x1), y = PixelOf(y1);
  const std::int64_t end_x = PixelOf(x2), end_y = PixelOf(y2);
  const std::int64_t dx = std::abs(end_x - x), dy = -std::abs(end_y - y);
  const std::int64_t step_x = x < end_x ? 1 : -1, step_y = y < end_y ? 1 : -1;
  std::int64_t error = dx + dy;
  for (;;) {
    Plot(x, y);
    if (x == end_x && y == end_y)
      return;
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
