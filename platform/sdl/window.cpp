#include "platform/sdl/window.h"

#include <SDL.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/draw.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/key_state.h"
#include "platform/sdl/surface_copy.h"

namespace platform {
namespace {

constexpr char kTitle[] = "Vexmora Application";

[[noreturn]] void FailToOpen(const std::string& why) {
  std::fprintf(stderr, "Cannot open a window: %s\n", why.c_str());
  SDL_Quit();
  std::exit(1);
}

// SDL falls back to video drivers that show nothing when no window system answers, and the
// program would then run unseen with no way to press Escape. Unless the user picked a driver,
// only the window systems that the environment names are tried.
std::string WindowSystemsToTry() {
  std::string systems;
  if (std::getenv("DISPLAY"))
    systems = "x11";
  if (std::getenv("WAYLAND_DISPLAY"))
    systems += systems.empty() ? "wayland" : ",wayland";
  return systems;
}

bool ShowsNoWindow(const char* video_driver) {
  for (const char* windowless : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(video_driver, windowless) == 0)
      return true;
  }
  return false;
}

class Window final : public DrawTarget {
 public:
  Window(SDL_Window* window, int width, int height, int refresh_hz)
      : window_(window),
        canvas_(width, height),
        pacer_(clock_, refresh_hz),
        events_(window, surface_copy_) {}
  ~Window() override {
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Clear() override { canvas_.Clear(); }
  void Line(float x1, float y1, float x2, float y2) override { canvas_.Line(x1, y1, x2, y2); }
  void FillOval(float x, float y, float w, float h) override { canvas_.FillOval(x, y, w, h); }
  void Present() override {
    pacer_.WaitForNextSlot();
    ShowCanvas(canvas_, surface_copy_, window_);  // no wait for vertical blank
  }

  bool KeyDown(SDL_Keycode key) {
    keys_.Update(events_);
    return keys_.IsDown(key);
  }

 private:
  // SDL's event queue. Polling lets SDL process the window's pending messages; close
  // requests among them are left unanswered, so the window stays open. Whenever the window's
  // contents may have been lost, the next present shows the whole canvas again.
  class Events final : public EventSource {
   public:
    Events(SDL_Window* window, SurfaceCopy& surface_copy)
        : window_(window), surface_copy_(surface_copy) {}
    bool Poll(SDL_Event& event) override {
      if (!SDL_PollEvent(&event))
        return false;
      if (event.type == SDL_WINDOWEVENT)
        Note(event.window.event);
      return true;
    }

   private:
    void Note(Uint8 window_event) {
      switch (window_event) {
        case SDL_WINDOWEVENT_MOVED:
          CentreOnceDecorated();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface_copy_.CopyAllNext();
          break;
        default:
          break;
      }
    }

    // A window manager puts its frame, not the drawing area, where the window asked to be.
    // Once it has placed the window (its first move) SDL knows the frame's size, and asking
    // for the centre again puts the drawing area there.
    void CentreOnceDecorated() {
      if (centred_)
        return;
      centred_ = true;
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    SDL_Window* window_;
    SurfaceCopy& surface_copy_;
    bool centred_ = false;
  };

  SDL_Window* window_;
  Canvas canvas_;
  SteadyClock clock_;
  FramePacer pacer_;
  KeyState keys_;
  SurfaceCopy surface_copy_;
  Events events_;
};

// The one window; closed as the process ends.
std::unique_ptr<Window> the_window;

void StartVideo() {
  // SDL would turn Ctrl+C and SIGTERM into a quit request, which this program ignores like
  // any close request; keeping their default action keeps the process stoppable.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL would show the window's surface through its OpenGL renderer, which without a GPU is a
  // software OpenGL costing many times the frame's own work; the window system's own image
  // transfer is cheaper.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!std::getenv("SDL_VIDEODRIVER")) {
    const std::string systems = WindowSystemsToTry();
    if (systems.empty())
      FailToOpen("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, systems.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    FailToOpen(SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  if (ShowsNoWindow(driver))
    FailToOpen(std::string("SDL's ") + driver + " video driver shows no window");
}

}  // namespace

void OpenWindow(int width, int height, [[maybe_unused]] int depth, int refresh_hz) {
  assert(!the_window && "the window is opened once");
  assert(depth == 0 && "only a window (depth 0) is offered");
  assert(width > 0 && height > 0 && refresh_hz > 0);
  StartVideo();
  SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_SHOWN);
  // A window that cannot be drawn on is no window either: find out now, not at the first present.
  if (!window || !SDL_GetWindowSurface(window))
    FailToOpen(SDL_GetError());
  the_window = std::make_unique<Window>(window, width, height, refresh_hz);
  SetDrawTarget(the_window.get());
}

bool KeyDown(int code) {
  return the_window && the_window->KeyDown(code);
}

}  // namespace platform
