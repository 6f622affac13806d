#!/usr/bin/env bash
# The blurs and the whole headless show, every blur variant against the plain loops, as ratios
# of medians measured in one run with the variants taking turns, so a busy machine slows them
# alike. Then where the time of the fastest show goes, by function.
#
#   bench/show_speed.sh [BUILD_DIR] [ROUNDS] [EARLIER_PROGRAM]
#
# EARLIER_PROGRAM, a zarno2 built from an earlier commit in a directory of its own, takes its
# turns beside the variants (without --blur), so the whole show can be held against that code.
set -euo pipefail
build="${1:-build}"
rounds="${2:-9}"
earlier="${3:-}"
program="$build/zarno2"
bench="$build/zarno2_bench"
variants=(reference scalar sse4.1 avx2 avx512bw)

echo "== Google Benchmark: $rounds repetitions, interleaved; median time, and the reference's over it"
"$bench" --benchmark_filter='BM_(DecayBlur|SoftBlur|WholeShow)/' --benchmark_repetitions="$rounds" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_color=false 2>/dev/null |
  awk '
    $1 ~ /_median$/ {
      name = $1; sub(/_median$/, "", name); sub(/\/manual_time$/, "", name); sub(/\/iterations:[0-9]+$/, "", name)
      split(name, part, "/"); kind = part[1]; variant = part[2]
      time[kind, variant] = $2; unit[kind] = $3
    }
    END {
      n = split("reference scalar sse4.1 avx2 avx512bw", order, " ")
      k = split("BM_DecayBlur BM_SoftBlur BM_WholeShow", kinds, " ")
      for (i = 1; i <= k; ++i)
        for (j = 1; j <= n; ++j) {
          kind = kinds[i]; v = order[j]
          if (!((kind, v) in time)) continue
          printf "%-14s %-10s %10.2f %s  %6.2fx\n", kind, v, time[kind, v], unit[kind], time[kind, "reference"] / time[kind, v]
        }
    }'

echo
echo "== The program: zarno2 --headless --sound none --blur V, $rounds rounds in turn; median wall time"
declare -A times
runs=("${variants[@]}")
[[ -n "$earlier" ]] && runs+=(earlier)
for ((round = 0; round < rounds; ++round)); do
  for v in "${runs[@]}"; do
    if [[ "$v" == earlier ]]; then command=("$earlier" --headless --sound none); else
      command=("$program" --headless --sound none --blur "$v"); fi
    start=$(date +%s%N)
    if ! "${command[@]}" >/dev/null 2>&1; then
      times[$v]="skip"
      continue
    fi
    end=$(date +%s%N)
    times[$v]+="$(((end - start) / 1000)) "
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
base=reference
[[ -n "$earlier" && "${times[earlier]}" != skip* ]] && base=earlier
reference=$(echo "${times[$base]}" | median)
echo "(ratios: the $base run's median over each median)"
for v in "${runs[@]}"; do
  if [[ "${times[$v]}" == skip* ]]; then
    printf "%-10s not run here\n" "$v"
    continue
  fi
  m=$(echo "${times[$v]}" | median)
  awk -v v="$v" -v m="$m" -v r="$reference" 'BEGIN { printf "%-10s %8.1f ms  %6.2fx\n", v, m / 1000, r / m }'
done

echo
echo "== Where the fastest show spends its time (self time by function)"
if perf record -q -F 20000 -o "$build/show_speed.perf" "$program" --headless --sound none >/dev/null 2>&1; then
  perf report -i "$build/show_speed.perf" --stdio --no-children --sort symbol 2>/dev/null |
    grep -E "^ +[0-9]" | sed -E "s/ +- +- *$//" | head -n 16
  rm -f "$build/show_speed.perf" "$build/show_speed.perf.old"
else
  echo "perf cannot record here; skipped"
fi
