// The key-state rules, fed by a scripted event source: each query first applies the events
// that arrived since the previous one.
#include "platform/sdl/key_state.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Stands in for the real event queue: Poll hands out events in the order they were queued and
// returns false once none are left, leaving the caller's event untouched. The queue is public so
// that the test can refill it before each query and check afterwards that it was drained.
class ScriptedEvents final : public platform::EventSource {
 public:
  bool Poll(SDL_Event& event) override {
    if (pending.empty())
      return false;
    event = pending.front();
    pending.pop_front();
    return true;
  }
  std::deque<SDL_Event> pending;
};

// The pressed or released state follows from the type, so the two cannot disagree. A nonzero
// repeat marks the key-down as one generated by holding the key.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.sym = key;
  return event;
}
SDL_Event Down(SDL_Keycode key = SDLK_ESCAPE) {
  return Key(SDL_KEYDOWN, key);
}
SDL_Event Repeat(SDL_Keycode key = SDLK_ESCAPE) {
  return Key(SDL_KEYDOWN, key, 1);
}
SDL_Event Up(SDL_Keycode key = SDLK_ESCAPE) {
  return Key(SDL_KEYUP, key);
}
SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  return event;
}
SDL_Event Quit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  return event;
}
const SDL_Event kFocusLost = Window(SDL_WINDOWEVENT_FOCUS_LOST);
const SDL_Event kFocusGained = Window(SDL_WINDOWEVENT_FOCUS_GAINED);

// One scripted run: entry i of both lists belongs to query i, so they must have equal length. An
// empty inner list is a query before which nothing arrived.
struct Case {
  const char* name;
  // The events that arrive before each query, and whether Escape is down at that query.
  std::vector<std::vector<SDL_Event>> arrivals;
  std::vector<bool> escape_down;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class KeyStateTest : public testing::TestWithParam<Case> {};

TEST_P(KeyStateTest, AnswersFromTheMessagesSoFar) {
  const Case& c = GetParam();
  // Stops the test here on a mismatch, since the loop indexes escape_down by the positions of
  // arrivals.
  ASSERT_EQ(c.arrivals.size(), c.escape_down.size());
  // One KeyState lives through all the queries, so what an earlier batch left held carries into
  // later ones.
  platform::KeyState keys;
  ScriptedEvents events;
  for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
    events.pending.assign(c.arrivals[i].begin(), c.arrivals[i].end());
    keys.Update(events);
    // A leftover event would be overwritten by the next assign and silently lost, so each Update
    // has to take the whole batch.
    EXPECT_TRUE(events.pending.empty()) << "query " << i << " left events pending";
    EXPECT_EQ(keys.IsDown(SDLK_ESCAPE), c.escape_down[i]) << "query " << i;
  }
}

// In RegainingFocusForgetsHeldKeys, for example, four batches give four answers: focus lost, focus
// gained and an empty batch each leave Escape up, then a key-down flagged as a repeat makes it
// count as down.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeyStateTest,
    testing::Values(
        Case{"NothingPressed", {{}}, {false}},
        Case{"HeldKeyStaysDownAtEveryQuery", {{Down()}, {}, {}}, {true, true, true}},
        Case{"ReleaseEndsIt", {{Down()}, {}, {Up()}}, {true, true, false}},
        Case{"PressAndReleaseBetweenQueriesIsNotSeen", {{Down(), Up()}, {}}, {false, false}},
        Case{"ReleaseAndPressAgainBetweenQueriesStaysDown",
             {{Down()}, {Up(), Down()}},
             {true, true}},
        Case{"OtherKeysDoNotTouchIt",
             {{Down(), Down(SDLK_a), Up(SDLK_a)}, {Up(SDLK_a)}},
             {true, true}},
        Case{"CloseRequestsChangeNothing",
             {{Down(), Quit(), Window(SDL_WINDOWEVENT_CLOSE)}},
             {true}},
        Case{"LosingFocusForgetsHeldKeys", {{Down()}, {kFocusLost}, {}}, {true, false, false}},
        // Escape still held from another window: nothing counts until a key-down arrives.
        Case{"RegainingFocusForgetsHeldKeys",
             {{kFocusLost}, {kFocusGained}, {}, {Repeat()}},
             {false, false, false, true}},
        Case{"FocusChangeForgetsKeysPressedBeforeItInTheSameBatch",
             {{Down(), kFocusLost, kFocusGained}},
             {false}},
        Case{"KeyDownAfterFocusGainCounts", {{kFocusGained, Down()}}, {true}},
        Case{"KeyUpAfterFocusChangeIsHarmless", {{Down()}, {kFocusLost, Up()}}, {true, false}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
