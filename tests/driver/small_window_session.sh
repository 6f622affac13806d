#!/usr/bin/env bash
# A session with the real window made too small for the CRT look, run by the window test under a
# virtual X server: the window is shrunk, and the titles it shows are written down.
#   small_window_session.sh PROGRAM DIR [OPTION]...
# The program's exit status is the session's; 3 and up say which step found no window or title.
set -u
program=$1
cd "$2" || exit 3
shift 2
SDL_VIDEODRIVER=x11 "$program" --sound none "$@" >out.txt 2>err.txt &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT

window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^zarno2' 2>/dev/null) && break
  sleep 0.2
done
[ -n "$window" ] || exit 3
window=${window%%$'\n'*}
# Waits up to ten seconds for a title that says so, and writes it down.
title_saying() {
  for _ in $(seq 200); do
    local now
    now=$(xdotool getwindowname "$window")
    if [[ "$now" == *"$1"* ]]; then
      echo "$now" >> titles.txt
      return 0
    fi
    sleep 0.05
  done
  return 1
}

sleep 1
xdotool getwindowname "$window" >> titles.txt
xdotool windowsize "$window" 800 500
title_saying "sharp pixels" || exit 4
xdotool windowsize "$window" 960 720
# Room again: the note goes from the title.
for _ in $(seq 200); do
  [[ "$(xdotool getwindowname "$window")" != *"sharp pixels"* ]] && break
  sleep 0.05
done
xdotool getwindowname "$window" >> titles.txt
xdotool key --window "$window" Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
trap - EXIT
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  wait "$pid"
  exit 9
fi
wait "$pid"
