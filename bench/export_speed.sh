#!/usr/bin/env bash
# What the exports cost, as medians of runs taken in turn, so a busy machine slows them alike:
# the headless show with and without --frame-log (and --frames), then --record in the standard
# and the archive quality, sharp and with the CRT look, at 1080, 1200 and 2160 lines, each with its
# size, its speed against real time, and its PSNR and SSIM against the exact frames of the picture
# pipeline.
#
#   bench/export_speed.sh [BUILD_DIR] [ROUNDS] [EARLIER_PROGRAM]
#
# EARLIER_PROGRAM, a zarno2 built from an earlier commit in a directory of its own, takes its
# turns beside them (its --frame-log and its --record, with the settings it has). With
# ZARNO_BENCH_CPUS=0,1 every run is held to those processors (taskset), as on a smaller machine.
set -euo pipefail
build="${1:-build}"
rounds="${2:-5}"
earlier="${3:-}"
program="$build/zarno2"
work=$(mktemp -d "${TMPDIR:-/tmp}/zarno2-export-speed-XXXXXX")
trap 'rm -rf "$work"' EXIT
pin=()
if [[ -n "${ZARNO_BENCH_CPUS:-}" ]]; then
  pin=(taskset -c "$ZARNO_BENCH_CPUS")
  echo "(every run on processors $ZARNO_BENCH_CPUS)"
fi

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
# Runs a command, adds its wall time in µs to times[name]; a failed run marks the name.
declare -A times sizes
timed() {
  local name="$1"
  shift
  local start end
  start=$(date +%s%N)
  if ! "${pin[@]}" "$@" >/dev/null 2>"$work/err"; then
    echo "$name failed: $(tail -c 300 "$work/err")" >&2
    times[$name]="failed"
    return
  fi
  end=$(date +%s%N)
  [[ "${times[$name]:-}" == failed ]] || times[$name]+="$(((end - start) / 1000)) "
}

report() {
  local base="$1"
  shift
  local reference
  reference=$(echo "${times[$base]}" | median)
  for name in "$@"; do
    if [[ "${times[$name]:-failed}" == failed* ]]; then
      printf "  %-22s failed\n" "$name"
      continue
    fi
    local m
    m=$(echo "${times[$name]}" | median)
    awk -v n="$name" -v m="$m" -v r="$reference" -v s="${sizes[$name]:-}" 'BEGIN {
      printf "  %-22s %10.1f ms  %6.3fx of %s", n, m / 1000, m / r, "'"$base"'"
      if (s != "") printf "  %8.1f MB", s / 1e6
      printf "\n" }'
  done
}

echo "== The headless show, $((rounds * 4)) rounds in turn; median wall time"
shows=(plain frame-log frames)
[[ -n "$earlier" ]] && shows+=(earlier-plain earlier-frame-log)
for ((round = 0; round < rounds * 4; ++round)); do
  timed plain "$program" --headless --sound none
  timed frame-log "$program" --headless --sound none --frame-log "$work/show.log"
  if ((round % 4 == 0)); then timed frames "$program" --headless --sound none --frames "$work/frames.$round"; fi
  rm -rf "$work/frames.$round"
  if [[ -n "$earlier" ]]; then
    timed earlier-plain "$earlier" --headless --sound none
    timed earlier-frame-log "$earlier" --headless --sound none --frame-log "$work/earlier.log"
  fi
done
report plain "${shows[@]}"
if [[ -n "$earlier" ]] && ! cmp -s <(cut -d' ' -f1-4 "$work/show.log") <(cut -d' ' -f1-4 "$work/earlier.log"); then
  echo "  the frame logs differ from the earlier program's"
fi

if ! command -v ffmpeg >/dev/null; then
  echo "ffmpeg is not installed: no recordings timed"
  exit 0
fi

echo
echo "== --record --sound gus, $rounds rounds in turn; median wall time, size"
# name: the options beside --record; the standard video is an .mp4, the archive an .mkv.
declare -A recordOptions=(
  [standard]=""
  [standard-vga]="--crt vga"
  [standard-1200]="--size 1200"
  [standard-2160-vga]="--size 2160 --crt vga"
  [archive]="--quality archive"
  [archive-vga]="--quality archive --crt vga"
)
records=(standard standard-vga standard-1200 standard-2160-vga archive archive-vga)
[[ -n "$earlier" ]] && records=(earlier "${records[@]}")
videoOf() { case "$1" in earlier) echo "$work/earlier.mp4" ;; archive*) echo "$work/$1.mkv" ;; *) echo "$work/$1.mp4" ;; esac; }
for ((round = 0; round < rounds; ++round)); do
  for r in "${records[@]}"; do
    file=$(videoOf "$r")
    if [[ "$r" == earlier ]]; then
      timed earlier "$earlier" --record "$file" --sound gus
    else
      # shellcheck disable=SC2086
      timed "$r" "$program" --record "$file" --sound gus ${recordOptions[$r]}
    fi
    [[ -f "$file" ]] && sizes[$r]=$(stat -c %s "$file")
    # The videos are kept for the comparison below only from the last round.
    ((round + 1 < rounds)) && rm -f "$file"
  done
done
echo "  (the show plays 125.8 s)"
report "${records[0]}" "${records[@]}"
for r in "${records[@]}"; do
  [[ "${times[$r]:-failed}" == failed* ]] && continue
  awk -v n="$r" -v m="$(echo "${times[$r]}" | median)" 'BEGIN { printf "  %-22s %6.1fx real time\n", n, 125.834 / (m / 1e6) }'
done

echo
echo "== Against the exact frames of the picture pipeline (RGB; PSNR in dB: average and the worst frame; SSIM over all)"
# The archive holds the pipeline's frames bit for bit (the recorder's tests hold it to them), so
# each standard video is measured against the archive of its size and look, frame by frame.
compare() {
  local name="$1" video="$2" exact="$3"
  [[ -f "$video" && -f "$exact" ]] || return 0
  ffmpeg -hide_banner -nostdin -loglevel info -i "$video" -i "$exact" -lavfi \
    "[0:v]format=gbrp,settb=expr=1,setpts=N,split[v1][v2];
     [1:v]format=gbrp,settb=expr=1,setpts=N,split[e1][e2];
     [v1][e1]psnr;[v2][e2]ssim" -f null - 2>"$work/quality.log" || true
  psnr=$(grep -o 'PSNR r:.*' "$work/quality.log" | tail -1)
  ssim=$(grep -o 'SSIM R:.*' "$work/quality.log" | tail -1)
  average=$(sed -n 's/.*average:\([^ ]*\).*/\1/p' <<<"$psnr")
  least=$(sed -n 's/.*min:\([^ ]*\).*/\1/p' <<<"$psnr")
  all=$(sed -n 's/.*All:\([^ ]*\).*/\1/p' <<<"$ssim")
  printf "  %-22s PSNR average %-8s worst frame %-8s SSIM %s\n" "$name" "${average:-?}" "${least:-?}" "${all:-?}"
}
compare standard "$(videoOf standard)" "$(videoOf archive)"
compare standard-vga "$(videoOf standard-vga)" "$(videoOf archive-vga)"
[[ -n "$earlier" ]] && compare earlier "$(videoOf earlier)" "$(videoOf archive)"
# The larger sizes against archives of a stretch of the show (the whole would take many GB).
for r in standard-1200 standard-2160-vga; do
  # shellcheck disable=SC2086
  "$program" --record "$work/clip-$r.mp4" --sound none --start 600 --end 899 ${recordOptions[$r]} >/dev/null 2>&1
  # shellcheck disable=SC2086
  "$program" --record "$work/clip-$r.mkv" --sound none --start 600 --end 899 --quality archive \
    ${recordOptions[$r]} >/dev/null 2>&1
  compare "$r (frames 600-899)" "$work/clip-$r.mp4" "$work/clip-$r.mkv"
  rm -f "$work/clip-$r.mp4" "$work/clip-$r.mkv"
done
