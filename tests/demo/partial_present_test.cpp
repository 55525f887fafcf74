// The window's present path, which clears only what the last frames drew and copies and shows
// only what changed, against drawing every frame afresh and showing all of it. The screen here
// is a surface that, like the window system's copy of the window, receives only the rectangle
// each present reports; every frame it must equal the fresh frame shown whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "demo/scene.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/surface_copy.h"
#include "tests/support/current_target.h"
#include "tests/support/engine_fixture.h"

namespace {

using platform::Canvas;

struct FreeSurface {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// A surface of width x height in format, every byte garbage: what a window shows before it is
// drawn on, or after its contents are lost.
Surface GarbageSurface(int width, int height, Uint32 format) {
  Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
  EXPECT_NE(surface, nullptr) << SDL_GetError();
  std::memset(surface->pixels, 0x5a, std::size_t(surface->pitch) * surface->h);
  return surface;
}

void CopyRect(const SDL_Surface& from, SDL_Surface& to, const SDL_Rect& rect) {
  const int bytes = from.format->BytesPerPixel;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(to.pixels) + y * to.pitch + rect.x * bytes,
                static_cast<const std::uint8_t*>(from.pixels) + y * from.pitch + rect.x * bytes,
                std::size_t(rect.w) * bytes);
  }
}

// Each frame goes both ways: into the window's canvas, cleared as the window clears it and
// shown through SurfaceCopy, and into a canvas of its own, shown whole.
class TwoPaths final : public testing_support::CurrentTarget {
 public:
  TwoPaths(int width, int height, Uint32 format)
      : width_(width),
        height_(height),
        format_(format),
        canvas_(width, height),
        surface_(GarbageSurface(width, height, format)),
        screen_(GarbageSurface(width, height, format)),
        expected_(GarbageSurface(width, height, format)) {}

  void Clear() override {
    canvas_.Clear();
    fresh_.emplace(width_, height_);
  }
  void Line(float x1, float y1, float x2, float y2) override {
    canvas_.Line(x1, y1, x2, y2);
    fresh_->Line(x1, y1, x2, y2);
  }
  void FillOval(float x, float y, float w, float h) override {
    canvas_.FillOval(x, y, w, h);
    fresh_->FillOval(x, y, w, h);
  }
  void Present() override {
    CopyRect(*surface_, *screen_, surface_copy_.Copy(canvas_, surface_.get()));
    SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_RGB888, fresh_->Pixels(),
                      width_ * int(sizeof(std::uint32_t)), format_, expected_->pixels,
                      expected_->pitch);
  }

  // The window's contents are lost, and the window says so.
  void LoseContents() {
    screen_ = GarbageSurface(width_, height_, format_);
    surface_copy_.CopyAllNext();
  }
  // The window gets a new surface, and its contents with it are lost.
  void ReplaceSurface() {
    surface_ = GarbageSurface(width_, height_, format_);
    screen_ = GarbageSurface(width_, height_, format_);
  }

  // Whether the screen shows what the fresh frame shown whole shows.
  testing::AssertionResult ScreenShowsTheFrame() const {
    const int row_bytes = width_ * expected_->format->BytesPerPixel;
    for (int y = 0; y < height_; ++y) {
      const auto* shown = static_cast<const std::uint8_t*>(screen_->pixels) + y * screen_->pitch;
      const auto* want = static_cast<const std::uint8_t*>(expected_->pixels) + y * expected_->pitch;
      if (std::memcmp(shown, want, std::size_t(row_bytes)) != 0)
        return testing::AssertionFailure() << "row " << y << " differs";
    }
    return testing::AssertionSuccess();
  }

 private:
  const int width_, height_;
  const Uint32 format_;
  Canvas canvas_;
  std::optional<Canvas> fresh_;
  platform::SurfaceCopy surface_copy_;
  Surface surface_, screen_, expected_;
};

// Draws, every frame, a few lines and discs anywhere, some partly or wholly off the canvas or
// far away, or nothing at all; so the part that changes jumps about and grows and shrinks.
class JumpingScene {
 public:
  void DrawFrame() {
    std::uniform_int_distribution<int> count(0, 4);
    std::uniform_real_distribution<float> x(-100, 900), y(-100, 700), size(0, 40);
    for (int i = count(random_); i > 0; --i)
      platform::DrawLine(x(random_), y(random_), x(random_), y(random_));
    for (int i = count(random_); i > 0; --i)
      platform::FillOval(x(random_), y(random_), size(random_), size(random_));
    if (count(random_) == 0)
      platform::DrawLine(x(random_), y(random_), 1e30f, -3e29f);
  }

 private:
  std::mt19937 random_{7};
};

class PartialPresentTest : public testing_support::EngineTest,
                           public testing::WithParamInterface<Uint32> {
 protected:
  // Runs the demo's frame loop (clear, draw(frame), present) for frames 1 to count and checks
  // the screen after each present.
  template <typename Draw>
  void ExpectEveryFrameShown(int count, Draw draw) {
    TwoPaths paths(800, 600, GetParam());
    for (int frame = 1; frame <= count; ++frame) {
      platform::Clear();
      draw(paths, frame);
      platform::Present();
      ASSERT_TRUE(paths.ScreenShowsTheFrame()) << "frame " << frame;
    }
  }
};

TEST_P(PartialPresentTest, DemoSceneShowsEveryFrameAsAFullRedraw) {
  const demo::Scene scene = demo::BuildScene();
  ExpectEveryFrameShown(600, [&](TwoPaths&, int) { scene.world->Update(); });
}

TEST_P(PartialPresentTest, JumpingSceneShowsEveryFrameAsAFullRedraw) {
  JumpingScene scene;
  ExpectEveryFrameShown(300, [&](TwoPaths&, int) { scene.DrawFrame(); });
}

// Lost contents are shown again in full at the next present, whether anything changed or not.
TEST_P(PartialPresentTest, LostContentsAreShownAgainWhole) {
  JumpingScene scene;
  ExpectEveryFrameShown(60, [&](TwoPaths& paths, int frame) {
    if (frame % 3 == 0)
      paths.LoseContents();
    if (frame % 5 == 0)
      paths.ReplaceSurface();
    if (frame % 2 == 0)
      scene.DrawFrame();
  });
}

// x, y, width and height.
using Rect = std::array<int, 4>;

Rect Copied(platform::SurfaceCopy& copy, Canvas& canvas, SDL_Surface* surface) {
  const SDL_Rect rect = copy.Copy(canvas, surface);
  return {rect.x, rect.y, rect.w, rect.h};
}

// What each present copies and asks the window to show: all of it at first, then the union of
// what the last frame and this one drew, and nothing when neither drew anything.
TEST(SurfaceCopyTest, CopiesTheUnionOfTheLastFramesAndThisFramesDrawing) {
  Canvas canvas(100, 80);
  const Surface surface = GarbageSurface(100, 80, SDL_PIXELFORMAT_RGB888);
  platform::SurfaceCopy copy;
  struct Frame {
    std::function<void()> draw;
    Rect copied;
  };
  const Frame frames[] = {
      {[&] { canvas.Line(10, 10, 20, 15); }, {0, 0, 100, 80}},
      {[&] { canvas.Line(10, 10, 20, 15); }, {10, 10, 11, 6}},
      {[&] { canvas.FillOval(50, 40, 6, 6); }, {10, 10, 46, 36}},
      {[&] { canvas.Line(-50, 70, 1e30f, 70); }, {0, 40, 100, 31}},
      {[] {}, {0, 70, 100, 1}},
      {[] {}, {0, 0, 0, 0}},
  };
  for (const Frame& frame : frames) {
    canvas.Clear();
    frame.draw();
    EXPECT_EQ(Copied(copy, canvas, surface.get()), frame.copied);
  }
  copy.CopyAllNext();
  EXPECT_EQ(Copied(copy, canvas, surface.get()), (Rect{0, 0, 100, 80}));
  EXPECT_EQ(Copied(copy, canvas, surface.get()), (Rect{0, 0, 0, 0}));
}

// The canvas's own layout, copied as it is, and one that each copy converts into, with pixels
// of another size.
INSTANTIATE_TEST_SUITE_P(Formats, PartialPresentTest,
                         testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565),
                         [](const testing::TestParamInfo<Uint32>& info) {
                           return info.param == SDL_PIXELFORMAT_RGB888 ? "Rgb888" : "Rgb565";
                         });

}  // namespace
