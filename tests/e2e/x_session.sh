# A private X session for one end-to-end test: Xvfb on a display of its own, openbox as the
# window manager, xlogo as another program's window, and the demo under test. Sourced by
# demo_test.sh; every wait is for a condition, bounded by a timeout.

SCREEN_W=1024
SCREEN_H=768
TITLE="Vexmora Application"
WORK=$(mktemp -d)
pids=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; fails on timeout.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

has_frame() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }

# Starts Xvfb on the first free display (it picks one itself, so tests can run side by side),
# then openbox, and waits until openbox has framed a window of another program. A held key
# starts repeating after AUTOREPEAT_MS.
AUTOREPEAT_MS=60000
start_session() {
  Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp \
    -ardelay "$AUTOREPEAT_MS" 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$WORK/display")"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  pids+=($!)
  xlogo >/dev/null 2>&1 &
  pids+=($!)
  OTHER_WINDOW=$(timeout 10 xdotool search --sync --class xlogo | head -1)
  [ -n "$OTHER_WINDOW" ] || fail "xlogo did not open"
  wait_for 10 has_frame "$OTHER_WINDOW" || fail "openbox did not manage windows"
}

# Starts the demo and waits for its window: DEMO_PID, DEMO_WINDOW, and DEMO_STARTED, the
# second it started at.
start_demo() {
  DEMO_STARTED=$SECONDS
  # Started as from a terminal: SIGINT keeps its default action in the background job.
  env --default-signal=INT "$DEMO" >"$WORK/demo.out" 2>"$WORK/demo.err" &
  DEMO_PID=$!
  pids+=("$DEMO_PID")
  DEMO_WINDOW=$(timeout 10 xdotool search --sync --name "^$TITLE\$" | head -1)
  [ -n "$DEMO_WINDOW" ] || fail "the demo's window did not appear"
  wait_for 10 has_frame "$DEMO_WINDOW" || fail "openbox did not manage the demo's window"
}

demo_running() { kill -0 "$DEMO_PID" 2>/dev/null; }

# Waits up to SECONDS for the demo to end and sets DEMO_STATUS to its exit status.
wait_for_demo_exit() {
  wait_for "$1" eval '! demo_running' || fail "the demo still runs after $1 s"
  wait "$DEMO_PID"
  DEMO_STATUS=$?
}

activate() { xdotool windowactivate --sync "$1" && wait_for 5 is_active "$1"; }
is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$1")\$"; }

# A summary of the picture the window shows now:
#   "white N other N box X0 Y0 X1 Y1 discs N stray N"
# counting pure white pixels, pixels neither black nor white, the bounds of the white ones,
# the corners of the scene's square that have a disc near them (within 30 pixels) and the
# discs found elsewhere. A disc shows as solid 4 x 4 blocks of white, which no line makes.
picture() {
  xwd -id "$DEMO_WINDOW" -silent | convert xwd:- -depth 8 -compress none ppm:- | awk '
    /^#/ { next }
    { for (i = 1; i <= NF; i++) token[n++] = $i }
    END {
      w = token[1]; white_rgb = token[3] " " token[3] " " token[3]; x0 = y0 = 1e9; x1 = y1 = -1
      for (t = 4; t + 2 < n; t += 3) {
        p = (t - 4) / 3; x = p % w; y = int(p / w); rgb = token[t] " " token[t+1] " " token[t+2]
        if (rgb == white_rgb) {
          is_white[x, y] = 1; white++
          if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y
        } else if (rgb != "0 0 0") other++
      }
      split("300 300 400 400", corner_x); split("300 400 400 300", corner_y)
      for (xy in is_white) {
        split(xy, at, SUBSEP)
        if (!solid_block(at[1], at[2])) continue
        near = 0
        for (c = 1; c <= 4; c++) {
          dx = at[1] + 2 - corner_x[c]; dy = at[2] + 2 - corner_y[c]
          if (dx * dx + dy * dy <= 900) { near = has_disc[c] = 1 }
        }
        if (!near) stray++
      }
      print "white", white + 0, "other", other + 0, "box", x0, y0, x1, y1,
            "discs", length(has_disc), "stray", stray + 0
    }
    function solid_block(x, y,   i, j) {
      for (i = 0; i < 4; i++) for (j = 0; j < 4; j++) if (!((x + i, y + j) in is_white)) return 0
      return 1
    }'
}

shows_picture() { ! picture | grep -q "^white 0 "; }

# Whether the window shows, pixel for pixel, one of the frames that the demo can have shown by
# now (at most 60 a second since it started), as frame_match (FRAME_MATCH) renders them. Sets
# SHOWN_FRAME to its number; frame_match says in $WORK/frame_match.err why none matched.
shows_a_frame() {
  local frames=$(((SECONDS - DEMO_STARTED + 2) * 60))
  xwd -id "$DEMO_WINDOW" -silent | convert xwd:- -depth 8 ppm:"$WORK/shot.ppm" &&
    SHOWN_FRAME=$("$FRAME_MATCH" "$WORK/shot.ppm" "$frames" 2>"$WORK/frame_match.err")
}
