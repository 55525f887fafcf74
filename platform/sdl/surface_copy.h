// Shows a canvas in an SDL window: SDL owns the window's framebuffer surface and its upload to
// the screen; this copies our canvas into it first, converting only if the surface's pixel
// layout differs from the canvas's (it rarely does: 24-bit X visuals use the same one).
#pragma once

struct SDL_Window;

namespace platform {

class Canvas;

// Copies the overlap of canvas and the window's surface, then shows the surface. Does nothing
// when the window has no surface.
void ShowCanvas(const Canvas& canvas, SDL_Window* window);

}  // namespace platform
