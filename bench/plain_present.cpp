// The yardsticks for the demo's CPU in bench/demo_pacing.sh: a plain SDL program that clears
// its whole 800 x 600 window and presents all of it 60 times a second; or, given "floor", one
// that presents a single pixel and clears nothing, which costs what every present costs
// whatever it shows (reading events, the pacing's sleep, SDL's round trip to the X server).
// The window is set up as the demo's is (SDL's X11 driver, the window surface without OpenGL,
// the demo's pacing); it runs until a signal ends it.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/frame_pacer.h"

int main(int argc, char** argv) {
  const bool floor = argc > 1 && std::strcmp(argv[1], "floor") == 0;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_Window* window = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    window = SDL_CreateWindow(floor ? "present floor" : "plain present", floor ? 1740 : 0, 0, 800,
                              600, SDL_WINDOW_SHOWN);
  }
  if (!window || !SDL_GetWindowSurface(window)) {
    std::fprintf(stderr, "plain_present: no window: %s\n", SDL_GetError());
    return 1;
  }
  platform::SteadyClock clock;
  platform::FramePacer pacer(clock, 60);
  const SDL_Rect pixel{0, 0, 1, 1};
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // read, as the demo reads its events, and ignored
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!floor)
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    pacer.WaitForNextSlot();
    if (floor)
      SDL_UpdateWindowSurfaceRects(window, &pixel, 1);
    else
      SDL_UpdateWindowSurface(window);
  }
}
