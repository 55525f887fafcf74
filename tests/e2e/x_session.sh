# A private X session for one end-to-end test: Xvfb on a display of its own, openbox as the
# window manager, xlogo as another program's window, and the demo under test. Sourced by
# demo_test.sh; every wait is for a condition, bounded by a timeout that only a hang reaches.

SCREEN_W=1024
SCREEN_H=768
TITLE="Vexmora Application"
WORK=$(mktemp -d)
pids=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Ends every program the session started.
end_session() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  pids=()
  rm -f "$WORK/display"
}

cleanup() {
  end_session
  rm -rf "$WORK"
}
trap cleanup EXIT

now_ms() {
  local microseconds=${EPOCHREALTIME/[.,]/}
  echo $((microseconds / 1000))
}

# How long a wait may last before the test calls it a hang: far beyond what a loaded machine
# needs, where with a hundred busy processes beside them whole cases take up to a minute.
HANG_S=30

hang_deadline() { echo $(($(now_ms) + HANG_S * 1000)); }

# wait_until DEADLINE_MS COMMAND...: runs COMMAND every 50 ms until it succeeds; fails when a
# run that started at DEADLINE_MS (on now_ms) or later fails. A capture takes seconds on a
# loaded machine: a run that started in time and ends late still counts.
wait_until() {
  local deadline=$1 started
  shift
  until started=$(now_ms) && "$@"; do
    [ "$started" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# wait_for COMMAND...: wait_until, HANG_S from now.
wait_for() { wait_until "$(hang_deadline)" "$@"; }

has_frame() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }

# Starts Xvfb on the first free display (it picks one itself, so tests can run side by side),
# then openbox, and waits until openbox has framed a window of another program. A held key
# starts repeating after AUTOREPEAT_MS.
AUTOREPEAT_MS=60000
start_session() {
  Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp \
    -ardelay "$AUTOREPEAT_MS" 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for test -s "$WORK/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$WORK/display")"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  pids+=($!)
  xlogo >/dev/null 2>&1 &
  pids+=($!)
  OTHER_WINDOW=$(timeout "$HANG_S" xdotool search --sync --class xlogo | head -1)
  [ -n "$OTHER_WINDOW" ] || fail "xlogo did not open"
  wait_for has_frame "$OTHER_WINDOW" || fail "openbox did not manage windows"
}

# Starts the demo and waits for its window: DEMO_PID, DEMO_WINDOW, and DEMO_STARTED_MS, the
# moment it started at.
start_demo() {
  DEMO_STARTED_MS=$(now_ms)
  # Started as from a terminal: SIGINT keeps its default action in the background job.
  env --default-signal=INT "$DEMO" >"$WORK/demo.out" 2>"$WORK/demo.err" &
  DEMO_PID=$!
  pids+=("$DEMO_PID")
  DEMO_WINDOW=$(timeout "$HANG_S" xdotool search --sync --name "^$TITLE\$" | head -1)
  [ -n "$DEMO_WINDOW" ] || fail "the demo's window did not appear"
  wait_for has_frame "$DEMO_WINDOW" || fail "openbox did not manage the demo's window"
}

demo_running() { kill -0 "$DEMO_PID" 2>/dev/null; }

# wait_for_demo_exit [DEADLINE_MS]: waits for the demo to end, up to DEADLINE_MS or else HANG_S
# from now, and sets DEMO_STATUS to its exit status.
wait_for_demo_exit() {
  wait_until "${1:-$(hang_deadline)}" eval '! demo_running' || fail "the demo did not end"
  wait "$DEMO_PID"
  DEMO_STATUS=$?
}

activate() { xdotool windowactivate --sync "$1" && wait_for is_active "$1"; }
is_active() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$1")\$"; }

# A summary of the picture the window shows now:
#   "white N other N box X0 Y0 X1 Y1 discs N"
# counting pure white pixels, pixels neither black nor white, the bounds of the white ones and
# the discs. A disc shows as solid 4 x 4 blocks of white, which no line makes; the blocks of one
# disc lie within a few pixels of each other, and the particles stay far apart.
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
      for (xy in is_white) {
        split(xy, at, SUBSEP)
        if (!solid_block(at[1], at[2])) continue
        for (d = 1; d <= discs; d++) {
          dx = at[1] - disc_x[d]; dy = at[2] - disc_y[d]
          if (dx * dx + dy * dy <= 100) break
        }
        if (d > discs) { discs++; disc_x[discs] = at[1]; disc_y[discs] = at[2] }
      }
      print "white", white + 0, "other", other + 0, "box", x0, y0, x1, y1, "discs", discs + 0
    }
    function solid_block(x, y,   i, j) {
      for (i = 0; i < 4; i++) for (j = 0; j < 4; j++) if (!((x + i, y + j) in is_white)) return 0
      return 1
    }'
}

shows_picture() { ! picture | grep -q "^white 0 "; }

# Whether the window shows, pixel for pixel, one of the frames that the demo can have shown by
# the end of the capture (one a sixtieth of a second at most, since it started), as frame_match
# (FRAME_MATCH) renders them. Sets SHOWN_FRAME to the first frame with that picture;
# frame_match says in $WORK/frame_match.err why none matched.
shows_a_frame() {
  xwd -id "$DEMO_WINDOW" -silent | convert xwd:- -depth 8 ppm:"$WORK/shot.ppm" || return
  local frames=$((($(now_ms) - DEMO_STARTED_MS) * 60 / 1000 + 1))
  SHOWN_FRAME=$("$FRAME_MATCH" "$WORK/shot.ppm" "$frames" 2>"$WORK/frame_match.err")
}
