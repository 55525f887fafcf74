#!/usr/bin/env bash
# The real demo in an X session of its own (Xvfb and openbox, as the end-to-end tests run it),
# with present_probe preloaded to time 600 of its presents after a warm-up; then Escape ends
# it. Prints the pacing figures and the demo's peak resident memory.
#   bench/demo_pacing.sh [BUILD_DIR]   (default: build/release)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
source tests/e2e/x_session.sh

# A launcher, so that only the demo, not the session's tools, gets the probe.
DEMO="$WORK/demo-with-probe"
cat >"$DEMO" <<LAUNCH
#!/bin/sh
LD_PRELOAD="$PWD/$build/bench/libpresent_probe.so" PRESENT_PROBE_OUT="$WORK/pacing" exec "$PWD/$build/demo/verlet2d-demo"
LAUNCH
chmod +x "$DEMO"

start_session
start_demo
wait_for 30 test -s "$WORK/pacing" || fail "the probe saw no 660 presents in 30 s"
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$DEMO_PID/status")
activate "$DEMO_WINDOW" || fail "could not activate the demo"
xdotool keydown Escape
wait_for_demo_exit 5
xdotool keyup Escape
[ "$DEMO_STATUS" -eq 0 ] || fail "the demo ended with status $DEMO_STATUS"
echo "verlet2d-demo in Xvfb, 600 frames: $(cat "$WORK/pacing")"
echo "verlet2d-demo peak resident memory: $((peak_kib / 1024)) MiB ($peak_kib KiB)"
