// Keyboard state. SDL delivers key and window events and keeps a key table of its own, which
// it re-synchronises with the keyboard when the window gains focus, so a key pressed while
// another program was active may show as held. This layer keeps its own table, fed only by the
// key-down and key-up messages the window receives, and forgets every held key whenever the
// window loses or regains focus: such a key counts again only from its next key-down message
// (auto-repeat sends one).
#pragma once

#include <SDL.h>

#include <set>

namespace platform {

// Where the key state reads pending events from; the window reads SDL's queue, tests a script.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Takes the next pending event into event; false when there is none.
  virtual bool Poll(SDL_Event& event) = 0;
};

class KeyState final {
 public:
  // Applies every pending event of source, in order.
  void Update(EventSource& source);
  // Whether key (an SDL key code) is held down as of the last Update. Reading changes nothing.
  bool IsDown(SDL_Keycode key) const { return held_.contains(key); }

 private:
  void Apply(const SDL_Event& event);

  std::set<SDL_Keycode> held_;
};

}  // namespace platform
