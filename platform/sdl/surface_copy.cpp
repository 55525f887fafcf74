/*
 * Keeps a window's surface in step with a canvas by converting one rectangle of pixels per
 * present. ShowCanvas fetches the surface anew each time; Copy turns the canvas's changed box into
 * a clipped rectangle, writes it, and hands it back as the area to upload.
 */
#include "platform/sdl/surface_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/sdl/canvas.h"

namespace platform {
namespace {

SDL_Rect Clipped(const PixelBox& box, const SDL_Surface& surface) {
  // Right and bottom are exclusive. A box from 95 to 100 on a surface 90 wide gives -5, which
  // becomes width 0.
  const int right = std::min(box.right, surface.w), bottom = std::min(box.bottom, surface.h);
  return {box.left, box.top, std::max(right - box.left, 0), std::max(bottom - box.top, 0)};
}

}  // namespace

SDL_Rect SurfaceCopy::Copy(Canvas& canvas, SDL_Surface* surface) {
  PixelBox box = canvas.TakeChanged();
  const bool new_surface = std::exchange(last_surface_, surface) != surface;
  // The flag is exchanged first, so short-circuiting cannot leave it set for another full copy.
  if (std::exchange(copy_all_, false) || new_surface)
    box = {0, 0, canvas.Width(), canvas.Height()};
  const SDL_Rect rect = Clipped(box, *surface);
  if (rect.w == 0 || rect.h == 0)
    return rect;
  // The source offset counts pixels, the destination offset bytes.
  const std::uint32_t* from = canvas.Pixels() + std::ptrdiff_t(rect.y) * canvas.Width() + rect.x;
  SDL_LockSurface(surface);
  auto* to = static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(rect.y) * surface->pitch +
             rect.x * surface->format->BytesPerPixel;
  SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_RGB888, from,
                    canvas.Width() * int(sizeof(std::uint32_t)), surface->format->format, to,
                    surface->pitch);
  SDL_UnlockSurface(surface);
  return rect;
}

void ShowCanvas(Canvas& canvas, SurfaceCopy& copy, SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface)
    return;
  const SDL_Rect rect = copy.Copy(canvas, surface);
  SDL_UpdateWindowSurfaceRects(window, &rect, rect.w > 0 && rect.h > 0 ? 1 : 0);
}

}  // namespace platform
