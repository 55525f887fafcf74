#!/usr/bin/env bash
# The real demo left running for a while in an Xvfb display of its own: it keeps presenting
# new frames, its resident size does not grow, and holding Escape still ends it with exit
# code 0. Usage: demo_soak.sh PATH_TO_DEMO [SECONDS [RESIDENT]]; RESIDENT=no leaves out the
# resident size, for builds whose allocator holds freed memory back (AddressSanitizer's).
set -euo pipefail

demo=$1
seconds=${2:-60}
check_resident=${3:-yes}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "demo soak: $*" >&2
  [ -s "$work/demo.log" ] && sed 's/^/demo: /' "$work/demo.log" >&2
  exit 1
}

# Xvfb picks a free display number itself, so that other X tests can run beside this one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"

# A window manager, so that the demo's window becomes the active one and gets the keys.
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

"$demo" 2>"$work/demo.log" &
demo_pid=$!
pids+=($demo_pid)

window=$(timeout 20 xdotool search --sync --name '^Vexmora Application$' | head -1) ||
  fail "no window titled Vexmora Application"
xdotool windowactivate --sync "$window"

resident() { awk '{ print $2 }' "/proc/$demo_pid/statm"; }
frame() { xwd -silent -id "$window" | md5sum | cut -d' ' -f1; }

sleep 2  # past start-up, so that the first figure is the running program's
first_resident=$(resident)
previous=$(frame)
for ((t = 10; t <= seconds; t += 10)); do
  sleep 10
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended by itself within $t s"
  current=$(frame)
  echo "after $t s: $(resident) resident pages, frame $current"
  [ "$current" != "$previous" ] || fail "the picture did not change in 10 s (at $t s)"
  previous=$current
done
last_resident=$(resident)
if [ "$check_resident" = yes ] && ((last_resident - first_resident > 2)); then
  fail "resident size grew from $first_resident to $last_resident pages"
fi

xdotool keydown Escape
for _ in $(seq 50); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
xdotool keyup Escape 2>/dev/null || true
kill -0 "$demo_pid" 2>/dev/null && fail "Escape held down did not end the demo"
status=0
wait "$demo_pid" || status=$?
((status == 0)) || fail "the demo ended with exit code $status"
echo "Escape ended the demo with exit code 0"
