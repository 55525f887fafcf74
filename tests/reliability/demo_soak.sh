#!/usr/bin/env bash
# The real demo left running for a while in an X session of its own (the end-to-end tests'
# session: Xvfb on a display it picks, openbox): it keeps presenting new frames, its resident
# size does not grow, and holding Escape still ends it with exit code 0.
# Usage: DEMO=path demo_soak.sh [SECONDS [RESIDENT]]; RESIDENT=no leaves the resident size
# out, for builds whose allocator holds freed memory back on purpose (AddressSanitizer's).
set -uo pipefail
source "$(dirname "$0")/../e2e/x_session.sh"

seconds=${1:-60}
check_resident=${2:-yes}

resident() { awk '{ print $2 }' "/proc/$DEMO_PID/statm"; }
frame() { xwd -silent -id "$DEMO_WINDOW" | md5sum | cut -d' ' -f1; }

start_session
start_demo
wait_for shows_picture || fail "nothing drawn"
activate "$DEMO_WINDOW" || fail "could not activate the demo"

sleep 2  # past start-up, so that the first figure is the running program's
first_resident=$(resident)
previous=$(frame)
for ((t = 10; t <= seconds; t += 10)); do
  sleep 10
  demo_running || fail "the demo ended by itself within $t s"
  current=$(frame)
  echo "after $t s: $(resident) resident pages, frame $current"
  [ "$current" != "$previous" ] || fail "the picture did not change in 10 s (at $t s)"
  previous=$current
done
last_resident=$(resident)
if [ "$check_resident" = yes ] && ((last_resident - first_resident > 2)); then
  fail "resident size grew from $first_resident to $last_resident pages"
fi

activate "$DEMO_WINDOW" || fail "could not activate the demo"
xdotool keydown Escape
wait_for_demo_exit
xdotool keyup Escape
[ "$DEMO_STATUS" -eq 0 ] || fail "exit status $DEMO_STATUS: $(cat "$WORK/demo.err")"
