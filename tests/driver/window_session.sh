#!/usr/bin/env bash
# One session with the real window, run by the window test under a virtual X server: keys go
# to the window through xdotool and the titles it shows are written down.
#   window_session.sh PROGRAM DIR [OPTION]...
# The program's exit status is the session's; 3 and up say which step found no window or title,
# 10 that the window could not be grabbed.
set -u
program=$1
cd "$2" || exit 3
shift 2
SDL_VIDEODRIVER=x11 "$program" --sound none --frame-log run.log --shots shots "$@" >out.txt 2>err.txt &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT

# A search fails outright when a window it looks at goes meanwhile (SDL's start-up makes and
# drops some): it is tried again for up to twenty seconds.
window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^zarno2' 2>/dev/null) && break
  sleep 0.2
done
[ -n "$window" ] || exit 3
window=${window%%$'\n'*}
title() { xdotool getwindowname "$window"; }
key() { xdotool key --window "$window" "$@"; }
# Waits up to five seconds for the title to change from the one given, and writes the new one down.
next_title() {
  for _ in $(seq 100); do
    local now
    now=$(title)
    if [ "$now" != "$1" ]; then
      echo "$now" >> titles.txt
      return 0
    fi
    sleep 0.05
  done
  return 1
}

sleep 1
key space && next_title "zarno2" || exit 4
key F12
key Right && next_title "$(tail -1 titles.txt)" || exit 5
# Shift+F12 and C in one batch, with no gap between them: the shot is taken before the look changes.
key F12
key --delay 0 shift+F12 c && key Right && next_title "$(tail -1 titles.txt)" || exit 6
key F12 shift+F12
# The window as the X server shows it, at the frame and in the look of that shot.
sleep 0.5
ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -window_id "$window" -i "$DISPLAY" -frames:v 1 window.png || exit 10
key Left && next_title "$(tail -1 titles.txt)" || exit 7
key F12
sleep 0.3
key space && next_title "$(tail -1 titles.txt)" || exit 8
sleep 0.5
key Escape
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
