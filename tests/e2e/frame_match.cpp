// Finds which of the demo's frames a screenshot of its window shows, pixel for pixel:
//   frame_match SHOT.ppm [FRAMES]
// renders the demo's scene, as the demo steps and draws it, frame after frame up to FRAMES
// (default 3600, a minute's worth) and prints the number of the first frame whose picture is
// exactly the screenshot's (a binary PPM of 800 x 600). Exits 1, saying why, when none is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "demo/scene.h"
#include "engine/function_ptr.h"
#include "engine/physics_world.h"
#include "platform/draw.h"
#include "platform/object_list.h"
#include "platform/sdl/canvas.h"

namespace {

using platform::Canvas;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "frame_match: %s\n", why.c_str());
  std::exit(1);
}

// The next number of a PPM header, past white space and comments.
int HeaderNumber(std::istream& in) {
  while (in >> std::ws && in.peek() == '#')
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  int number = 0;
  in >> number;
  return number;
}

// The screenshot's white pixels, as indices into the canvas; fails unless every other pixel
// is black.
std::vector<std::size_t> WhitePixelsOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  const int width = HeaderNumber(in), height = HeaderNumber(in), max = HeaderNumber(in);
  in.get();
  if (!in || magic != "P6" || width != kWidth || height != kHeight || max != 255)
    Fail(std::string(path) + " is no binary 800 x 600 PPM");
  std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())))
    Fail(std::string(path) + " is cut short");
  std::vector<std::size_t> white;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const int sum = rgb[i] + rgb[i + 1] + rgb[i + 2];
    if (sum == 3 * 255)
      white.push_back(i / 3);
    else if (sum != 0)
      Fail("pixel " + std::to_string(i / 3 % width) + "," + std::to_string(i / 3 / width) +
           " is neither black nor white");
  }
  return white;
}

// Draws into a canvas, as the demo's window does, and shows nothing.
class CanvasTarget final : public platform::DrawTarget {
 public:
  void Clear() override { canvas.Clear(); }
  void Line(float x1, float y1, float x2, float y2) override { canvas.Line(x1, y1, x2, y2); }
  void FillOval(float x, float y, float w, float h) override { canvas.FillOval(x, y, w, h); }
  void Present() override {}

  Canvas canvas{kWidth, kHeight};
};

// Whether the canvas shows exactly the given white pixels on black. Outside the box of what
// the frame wrote, the canvas is all black.
bool Shows(const Canvas& canvas, const platform::PixelBox& box,
           const std::vector<std::size_t>& white) {
  for (std::size_t i : white) {
    if (canvas.Pixels()[i] != Canvas::kDrawColour)
      return false;
  }
  std::size_t count = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) count += canvas.Pixel(x, y) == Canvas::kDrawColour;
  }
  return count == white.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    Fail("usage: frame_match SHOT.ppm [FRAMES]");
  const std::vector<std::size_t> white = WhitePixelsOf(argv[1]);
  const int frames = argc > 2 ? std::atoi(argv[2]) : 3600;

  verlet2d::WorldList = std::make_shared<platform::ObjectList>();
  verlet2d::FunctionPtrList = std::make_shared<platform::ObjectList>();
  const demo::Scene scene = demo::BuildScene();
  CanvasTarget target;
  platform::SetDrawTarget(&target);
  for (int frame = 1; frame <= frames; ++frame) {
    platform::Clear();
    scene.world->Update();
    if (Shows(target.canvas, target.canvas.TakeChanged(), white)) {
      std::printf("%d\n", frame);
      return 0;
    }
  }
  Fail("none of the first " + std::to_string(frames) + " frames is the screenshot, with its " +
       std::to_string(white.size()) + " white pixels");
}
