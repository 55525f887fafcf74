/*
 * Forwards each drawing call to one process-wide target pointer, read afresh per call, so the
 * target can change between calls.
 */
#include "platform/draw.h"

namespace platform {
namespace {
// Borrowed: whoever sets a target must replace it here before destroying it.
DrawTarget* current_target = nullptr;
}  // namespace

void SetDrawTarget(DrawTarget* target) {
  current_target = target;
}
DrawTarget* CurrentDrawTarget() {
  return current_target;
}

void Clear() {
  if (current_target)
    current_target->Clear();
}

void DrawLine(float x1, float y1, float x2, float y2) {
  if (current_target)
    current_target->Line(x1, y1, x2, y2);
}

void FillOval(float x, float y, float w, float h) {
  if (current_target)
    current_target->FillOval(x, y, w, h);
}

void Present() {
  if (current_target)
    current_target->Present();
}

}  // namespace platform
