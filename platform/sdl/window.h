// The program's window. SDL opens it, delivers its events and shows frames; this layer adds
// the rules the program relies on: a fixed-size window with its drawing area centred on the
// desktop, drawing into a canvas of our own that each present shows, presents paced to a
// frame schedule, a key state with its own rules (key_state.h), and close requests ignored.
#pragma once

namespace platform {

// Opens the window, titled "Vexmora Application", with a drawing area of width x height pixels
// (depth 0: windowed, the only mode offered) and presents paced to refresh_hz frames a second,
// and makes it the target of all later drawing. The window stays open until the process
// ends. When no window can be opened, writes one line saying why to stderr and ends the
// process with exit code 1. At most once per process.
void OpenWindow(int width, int height, int depth, int refresh_hz);

// Whether the key with this SDL key code (Escape is 27) is held down, after the window's
// pending events have been processed. Consumes nothing; false while no window is open.
bool KeyDown(int code);

}  // namespace platform
