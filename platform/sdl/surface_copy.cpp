#include "platform/sdl/surface_copy.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/sdl/canvas.h"

namespace platform {

void ShowCanvas(const Canvas& canvas, SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface)
    return;
  const int width = std::min(canvas.Width(), surface->w);
  const int height = std::min(canvas.Height(), surface->h);
  SDL_LockSurface(surface);
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, canvas.Pixels(),
                    canvas.Width() * int(sizeof(std::uint32_t)), surface->format->format,
                    surface->pixels, surface->pitch);
  SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

}  // namespace platform
