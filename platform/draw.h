// Immediate-mode drawing. The engine calls these free functions; they go to whatever draw
// target is current: the window in the demo, a recorder in tests. With no current target the
// calls are discarded, so the engine also steps with nothing to draw on.
#pragma once

namespace platform {

class DrawTarget {
 public:
  virtual ~DrawTarget() = default;
  // The whole drawing area becomes the clear colour.
  virtual void Clear() = 0;
  // A line from (x1, y1) to (x2, y2) in the current colour, its last pixel plotted too.
  virtual void Line(float x1, float y1, float x2, float y2) = 0;
  // A filled oval inside the box with top-left corner (x, y), width w and height h.
  virtual void FillOval(float x, float y, float w, float h) = 0;
  // Shows the frame drawn since the last present.
  virtual void Present() = 0;
};

// The target that later drawing goes to; nullptr discards drawing. Not owned.
void SetDrawTarget(DrawTarget* target);
DrawTarget* CurrentDrawTarget();

void Clear();
void DrawLine(float x1, float y1, float x2, float y2);
void FillOval(float x, float y, float w, float h);
void Present();

}  // namespace platform
