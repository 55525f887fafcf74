/*
 * Drains the waiting events and keeps the keys now down in held_.
 */
#include "platform/sdl/key_state.h"

namespace platform {

void KeyState::Update(EventSource& source) {
  SDL_Event event;
  while (source.Poll(event)) Apply(event);
}

void KeyState::Apply(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      held_.insert(event.key.keysym.sym);
      break;
    case SDL_KEYUP:
      held_.erase(event.key.keysym.sym);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
          event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // A key released while another window has the focus may send no event here, and would
        // otherwise stay held.
        held_.clear();
      }
      break;
    default:
      break;
  }
}

}  // namespace platform
