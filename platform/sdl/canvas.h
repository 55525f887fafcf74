// A software rasterizer into a pixel buffer of our own. SDL only shows the finished buffer;
// drawing here rather than through an SDL renderer gives the same pixels on every machine and
// costs little CPU where there is no GPU.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A rectangle of pixels: columns left to right - 1, rows top to bottom - 1.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool Empty() const { return left >= right || top >= bottom; }
  // Grows to cover other too.
  void Include(const PixelBox& other);
};

class Canvas final {
 public:
  // 32-bit pixels laid out as SDL_PIXELFORMAT_RGB888 (0x00RRGGBB), the layout of a 24-bit X
  // window's surface, so that a present is a plain copy.
  static constexpr std::uint32_t kClearColour = 0x00000000;  // black
  static constexpr std::uint32_t kDrawColour = 0x00FFFFFF;   // white

  // A canvas of width x height pixels (both > 0 and at most 2^24), all in the clear colour.
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Row-major pixels, Width() per row.
  const std::uint32_t* Pixels() const { return pixels_.data(); }
  // The pixel at column x, row y, inside the canvas.
  std::uint32_t Pixel(int x, int y) const;

  // Every pixel becomes the clear colour. Costs as much as what was drawn since the last clear.
  void Clear();
  // Plots the line from (x1, y1) to (x2, y2) in the draw colour, both end pixels included.
  // A point (x, y) falls in pixel (floor x, floor y); pixels outside the canvas are skipped,
  // and the cost is bounded by the canvas's size wherever the ends lie.
  void Line(float x1, float y1, float x2, float y2);
  // Fills the ellipse inscribed in the box with top-left corner (x, y), width w and height h,
  // the box's corner and far edge snapped to pixels as for points: a pixel is filled when its
  // centre lies inside or on the ellipse.
  void FillOval(float x, float y, float w, float h);

  // A box around every pixel that drawing or clearing wrote since the last call; empty when
  // none was. Starts the next such box.
  PixelBox TakeChanged();

 private:
  void Plot(std::int64_t x, std::int64_t y);
  // Notes that pixels in box were drawn.
  void MarkDrawn(const PixelBox& box);

  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  // Every pixel outside drawn_ is in the clear colour; changed_ covers what was written since
  // the last TakeChanged.
  PixelBox drawn_;
  PixelBox changed_;
};

}  // namespace platform
