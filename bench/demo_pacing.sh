#!/usr/bin/env bash
# The real demo in an X session of its own (Xvfb and openbox, as the end-to-end tests run it),
# with present_probe preloaded to time 600 of its presents after a warm-up, beside two
# yardsticks at the same pace: plain_present, which clears and presents its whole window, and
# plain_present floor, which presents one pixel, the cost of presenting at all. Once the demo
# has run 11 s, the CPU time (user + system) of the three is read over the same intervals.
# Then Escape ends the demo. Prints the pacing figures, the CPU figures and the demo's peak
# resident memory.
#   bench/demo_pacing.sh [BUILD_DIR]   (default: build/release)
#   CPU_INTERVALS (default 5) intervals of CPU_SECONDS (default 20) seconds each.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
intervals=${CPU_INTERVALS:-5}
seconds=${CPU_SECONDS:-20}
source tests/e2e/x_session.sh
# Wide enough for the three windows side by side, the demo's in the middle.
SCREEN_W=2560

# A launcher, so that only the demo, not the session's tools, gets the probe.
DEMO="$WORK/demo-with-probe"
cat >"$DEMO" <<LAUNCH
#!/bin/sh
LD_PRELOAD="$PWD/$build/bench/libpresent_probe.so" PRESENT_PROBE_OUT="$WORK/pacing" exec "$PWD/$build/demo/verlet2d-demo"
LAUNCH
chmod +x "$DEMO"

# CPU time of process PID in clock ticks: user plus system, of all its threads.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# The median of the numbers on stdin.
median() {
  sort -g | awk '{ r[NR] = $1 }
    END { m = int((NR + 1) / 2); print NR % 2 ? r[m] : (r[m] + r[m + 1]) / 2 }'
}
# Of CPU ticks over an interval: the percentage of one core; the ratio of two.
percent() {
  awk -v n="$1" -v t="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * n / t / s }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b ? a / b : 0 }'; }

# start_plain TITLE [floor]: starts plain_present, waits for its window, titled TITLE; PLAIN_PID.
start_plain() {
  "$build/bench/plain_present" "${@:2}" >"$WORK/$1.out" 2>&1 &
  PLAIN_PID=$!
  pids+=("$PLAIN_PID")
  timeout 10 xdotool search --sync --name "^$1\$" >/dev/null || fail "no window '$1' appeared"
}

start_session
start_demo
start_plain "plain present"
plain_pid=$PLAIN_PID
start_plain "present floor" floor
floor_pid=$PLAIN_PID
wait_for 30 test -s "$WORK/pacing" || fail "the probe saw no 660 presents in 30 s"

demo_ratios=() floor_ratios=()
for ((i = 1; i <= intervals; i++)); do
  demo_before=$(cpu_ticks "$DEMO_PID")
  plain_before=$(cpu_ticks "$plain_pid")
  floor_before=$(cpu_ticks "$floor_pid")
  sleep "$seconds"
  demo=$(($(cpu_ticks "$DEMO_PID") - demo_before))
  plain=$(($(cpu_ticks "$plain_pid") - plain_before))
  floor=$(($(cpu_ticks "$floor_pid") - floor_before))
  demo_ratios+=("$(ratio "$demo" "$plain")")
  floor_ratios+=("$(ratio "$floor" "$plain")")
  echo "CPU over $seconds s: verlet2d-demo $(percent "$demo") %," \
    "plain_present $(percent "$plain") %, floor $(percent "$floor") %;" \
    "verlet2d-demo / plain_present ${demo_ratios[-1]}," \
    "floor / plain_present ${floor_ratios[-1]}"
done
echo "Medians of $intervals: verlet2d-demo / plain_present" \
  "$(printf '%s\n' "${demo_ratios[@]}" | median), floor / plain_present" \
  "$(printf '%s\n' "${floor_ratios[@]}" | median)"

peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$DEMO_PID/status")
activate "$DEMO_WINDOW" || fail "could not activate the demo"
xdotool keydown Escape
wait_for_demo_exit 5
xdotool keyup Escape
[ "$DEMO_STATUS" -eq 0 ] || fail "the demo ended with status $DEMO_STATUS"
echo "verlet2d-demo in Xvfb, 600 frames: $(cat "$WORK/pacing")"
echo "verlet2d-demo peak resident memory: $((peak_kib / 1024)) MiB ($peak_kib KiB)"
