#!/usr/bin/env bash
# How late the window hands each frame over against the PC's schedule (the first 70.086 Hz
# retrace after the frame's tick), measured from the frame log of a windowed run under Xvfb.
#   bash bench/pacing.sh [build/zarno2] [exact|host] [M:SS]
set -euo pipefail
program=${1:-build/zarno2}
pacing=${2:-exact}
span=${3:-0:30}
command -v xvfb-run >/dev/null || { echo "pacing.sh needs xvfb-run (apt-get install xvfb xauth)" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The server must not start over between the look for a display and the window.
SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  "$program" --sound none --pacing "$pacing" --end "$span" --frame-log "$log" >/dev/null
# The time column is microseconds on the tick clock; a frame follows the tick before it, and the
# PC showed it at the first retrace at or after that tick. The first frames are the window's
# start and are left out.
awk '
  BEGIN { tick = 65536e6 / 1193182; retrace = 1e6 / 70.086 }
  NR > 5 {
    t = $5; n = int(t / tick); due = n * tick
    r = int(due / retrace); if (r * retrace < due) r++
    print t - r * retrace
  }' "$log" | sort -n | awk -v pacing="$pacing" '
  { late[++count] = $1 }
  END {
    printf "pacing %s: %d frames, lateness median %.0f us, 99th percentile %.0f us, worst %.0f us\n",
           pacing, count, late[int(count * 0.5)], late[int(count * 0.99)], late[count]
  }'
