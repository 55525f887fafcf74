#!/usr/bin/env bash
# End-to-end tests of the real demo in its own X session: demo_test.sh CASE, with DEMO set to
# the executable. Each case prints nothing and exits 0 when it passes.
set -uo pipefail
source "$(dirname "$0")/x_session.sh"

centre_x=$(((SCREEN_W - 800) / 2))
centre_y=$(((SCREEN_H - 600) / 2))
drawing_area_centred() {
  xwininfo -id "$DEMO_WINDOW" | grep -q "Absolute upper-left X:  $centre_x\$" &&
    xwininfo -id "$DEMO_WINDOW" | grep -q "Absolute upper-left Y:  $centre_y\$"
}

case_window() {
  start_session
  start_demo
  xprop -id "$DEMO_WINDOW" _NET_WM_NAME | grep -qF "= \"$TITLE\"" || fail "title"
  xwininfo -id "$DEMO_WINDOW" | grep -q "Width: 800$" || fail "width"
  xwininfo -id "$DEMO_WINDOW" | grep -q "Height: 600$" || fail "height"
  local hints
  hints=$(xprop -id "$DEMO_WINDOW" WM_NORMAL_HINTS)
  grep -q "minimum size: 800 by 600" <<<"$hints" || fail "no minimum size: $hints"
  grep -q "maximum size: 800 by 600" <<<"$hints" || fail "no maximum size: $hints"
  # The window manager took the hints: it offers neither resizing nor maximising.
  local actions
  actions=$(xprop -id "$DEMO_WINDOW" _NET_WM_ALLOWED_ACTIONS)
  grep -q "_NET_WM_ACTION_CLOSE" <<<"$actions" || fail "allowed actions: $actions"
  ! grep -qE "RESIZE|MAXIMIZE" <<<"$actions" || fail "resizable or maximisable: $actions"
  wait_for drawing_area_centred || fail "not centred: $(xwininfo -id "$DEMO_WINDOW")"
  [ ! -s "$WORK/demo.out" ] && [ ! -s "$WORK/demo.err" ] || fail "the demo printed something"
}

# expect_a_frame WHEN: the window comes to show one of the demo's frames exactly.
expect_a_frame() {
  wait_for shows_a_frame || fail "$1, no frame of the demo's: $(cat "$WORK/frame_match.err")"
}

case_picture() {
  start_session
  start_demo
  wait_for shows_picture || fail "nothing drawn"
  # The square starts at 300..400 and stays within 279..421; discs reach 3 pixels further.
  read -r _ white _ other _ x0 y0 x1 y1 _ discs <<<"$(picture)"
  [ "$other" -eq 0 ] || fail "$other pixels are neither black nor white"
  [ "$x0" -ge 276 ] && [ "$y0" -ge 276 ] && [ "$x1" -le 424 ] && [ "$y1" -le 424 ] ||
    fail "white outside the scene: box $x0,$y0 $x1,$y1"
  # Six segments of 100 to 141 pixels and four discs, where they overlap counted once.
  [ "$white" -ge 600 ] && [ "$white" -le 900 ] || fail "$white white pixels"
  [ "$discs" -eq 4 ] || fail "$discs discs"
  # And the window shows one of the demo's frames exactly, and then another. As the square
  # wobbles its pictures recur, so a later frame may have an earlier one's picture and number.
  expect_a_frame "at first"
  local first=$SHOWN_FRAME
  wait_for eval 'shows_a_frame && [ "$SHOWN_FRAME" -ne "$first" ]' ||
    fail "no frame of the demo's other than frame $first: $(cat "$WORK/frame_match.err")"
}

# Another window over part of the demo's, inside and outside the square's reach, and then
# minimised: the uncovered part shows the demo's frames again, pixel for pixel.
case_covered_and_uncovered() {
  start_session
  start_demo
  wait_for shows_picture || fail "nothing drawn"
  xdotool windowsize --sync "$OTHER_WINDOW" 300 300
  xdotool windowmove --sync "$OTHER_WINDOW" $((centre_x + 20)) $((centre_y + 20))
  activate "$OTHER_WINDOW" || fail "could not raise the other window"
  sleep 0.2
  xdotool windowminimize --sync "$OTHER_WINDOW"
  expect_a_frame "uncovered"
}

case_minimised_and_restored() {
  start_session
  start_demo
  wait_for shows_picture || fail "nothing drawn"
  xdotool windowminimize --sync "$DEMO_WINDOW"
  sleep 0.2
  activate "$DEMO_WINDOW" || fail "could not restore the demo"
  expect_a_frame "restored"
}

case_escape_ends_it() {
  start_session
  start_demo
  wait_for shows_picture || fail "nothing drawn"
  activate "$DEMO_WINDOW" || fail "could not activate the demo"
  xdotool keydown Escape
  wait_for_demo_exit
  xdotool keyup Escape
  [ "$DEMO_STATUS" -eq 0 ] || fail "exit status $DEMO_STATUS"
  [ ! -s "$WORK/demo.out" ] && [ ! -s "$WORK/demo.err" ] || fail "the demo printed something"
}

# The loop goes on: the picture moves from one moment to the next, and Escape still ends it.
still_runs() {
  local before
  before=$(picture)
  wait_for eval '[ "$(picture)" != "$before" ]' || fail "the picture stopped changing"
  demo_running || fail "the demo ended"
  xwininfo -id "$DEMO_WINDOW" | grep -q "IsViewable" || fail "the window is gone"
}

case_close_requests_ignored() {
  start_session
  start_demo
  wait_for shows_picture || fail "nothing drawn"
  activate "$DEMO_WINDOW" || fail "could not activate the demo"
  xdotool key alt+F4
  still_runs
  wmctrl -i -c "$DEMO_WINDOW"
  still_runs
  activate "$DEMO_WINDOW" || fail "could not activate the demo"
  xdotool keydown Escape
  wait_for_demo_exit
  xdotool keyup Escape
  [ "$DEMO_STATUS" -eq 0 ] || fail "exit status $DEMO_STATUS"
}

# Escape pressed in another program's window and still held when the demo is activated does
# not count; the key's next key-down message, sent by auto-repeat, does. So the demo ends only
# once the key starts repeating, however soon it was activated.
case_focus() {
  AUTOREPEAT_MS=2000
  until focus_tells; do
    end_session
    AUTOREPEAT_MS=$((AUTOREPEAT_MS * 4))
  done
}

# One session of case_focus, Escape repeating after AUTOREPEAT_MS. It tells something only if
# the demo is active within half the delay, leaving it time to end too early; false when
# activating took longer, for a session with a longer delay. Activating fails the test after
# some HANG_S, so the delay stops growing once it is well beyond that.
focus_tells() {
  start_session
  start_demo
  wait_for shows_picture || fail "nothing drawn"
  activate "$OTHER_WINDOW" || fail "could not activate the other window"
  local pressed
  pressed=$(now_ms)
  xdotool keydown Escape
  activate "$DEMO_WINDOW" || fail "could not activate the demo"
  [ $(($(now_ms) - pressed)) -lt $((AUTOREPEAT_MS / 2)) ] || return 1
  wait_for_demo_exit $((pressed + AUTOREPEAT_MS + HANG_S * 1000))
  local ended_after=$(($(now_ms) - pressed))
  xdotool keyup Escape
  [ "$ended_after" -ge "$AUTOREPEAT_MS" ] || fail "ended $ended_after ms after the press"
  [ "$DEMO_STATUS" -eq 0 ] || fail "exit status $DEMO_STATUS"
}

case_signals_end_it() {
  local signal status
  start_session
  for signal in TERM INT; do
    start_demo
    wait_for shows_picture || fail "nothing drawn"
    kill -"$signal" "$DEMO_PID"
    wait_for_demo_exit
    status=$((128 + $(kill -l "$signal")))
    [ "$DEMO_STATUS" -eq "$status" ] || fail "SIG$signal: exit status $DEMO_STATUS"
  done
}

# expect_no_window HOW ENV-ARGS...: the demo, run under env with ENV-ARGS, writes one line on
# stderr saying why it has no window, nothing on stdout, and exits with status 1.
expect_no_window() {
  local how=$1 status=0
  shift
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" timeout "$HANG_S" "$DEMO" \
    >"$WORK/demo.out" 2>"$WORK/demo.err" || status=$?
  [ "$status" -eq 1 ] || fail "$how: exit status $status"
  [ ! -s "$WORK/demo.out" ] || fail "$how: printed on stdout"
  [ "$(wc -l <"$WORK/demo.err")" -eq 1 ] && grep -q "^Cannot open a window: ." "$WORK/demo.err" ||
    fail "$how: stderr was: $(cat "$WORK/demo.err")"
}

case_no_display() {
  local unused=5000
  while [ -e "/tmp/.X11-unix/X$unused" ]; do unused=$((unused + 1)); done
  expect_no_window "DISPLAY unset" -u DISPLAY
  expect_no_window "no server at :$unused" DISPLAY=":$unused"
  expect_no_window "a video driver that shows nothing" SDL_VIDEODRIVER=offscreen
}

[ -x "${DEMO:-}" ] || fail "DEMO must name the demo executable"
"case_$1"
