// Shows a canvas in an SDL window: SDL owns the window's framebuffer surface and its upload to
// the screen; this copies our canvas into it first, converting only if the surface's pixel
// layout differs from the canvas's (it rarely does: 24-bit X visuals use the same one). A frame
// that changes only a small part of the canvas copies and uploads only that part; the whole
// canvas goes when the window's contents may have been lost.
#pragma once

#include <SDL.h>

namespace platform {

class Canvas;

class SurfaceCopy final {
 public:
  // The next Copy copies the whole canvas: the window's contents may have been lost (it was
  // exposed, restored or resized).
  void CopyAllNext() { copy_all_ = true; }

  // Copies into surface the part of canvas that changed since the last Copy, or all of it on
  // the first Copy, after CopyAllNext and whenever surface is not the one of the last Copy.
  // Returns the part of surface that it wrote, clipped to the surface: what the window must
  // show again.
  SDL_Rect Copy(Canvas& canvas, SDL_Surface* surface);

 private:
  bool copy_all_ = true;
  SDL_Surface* last_surface_ = nullptr;
};

// Copies what changed in canvas into the window's surface and shows that part of it. Does
// nothing when the window has no surface.
void ShowCanvas(Canvas& canvas, SurfaceCopy& copy, SDL_Window* window);

}  // namespace platform
