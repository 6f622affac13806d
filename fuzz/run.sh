#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for SECONDS seconds.
# Exits non-zero when a target finds a crash.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
targets=(fuzz_token_loop fuzz_check_pack)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZARNO_FUZZ=ON -DZARNO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The built pack seeds the walk's corpus, so the fuzzer starts from a pack that passes.
mkdir -p "$build/corpus/fuzz_token_loop" "$build/corpus/fuzz_check_pack"
if cmake --build "$build" -j"$(nproc)" --target zarno2_pack_file >/dev/null 2>&1; then
  cp "$build/zarno2.pak" "$build/corpus/fuzz_check_pack/built.pak"
  head -c 9261 "$build/zarno2.pak" > "$build/corpus/fuzz_token_loop/opening"
fi

declare -A max_len=([fuzz_token_loop]=70000 [fuzz_check_pack]=290824)
status=0
for target in "${targets[@]}"; do
  echo "== $target for ${seconds}s (log: $build/$target.log)"
  if (cd "$build" && "./$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -rss_limit_mb=4096 -print_final_stats=1 "corpus/$target" >"$target.log" 2>&1); then
    grep -E '^stat::number_of_executed_units' "$build/$target.log" | sed "s/^/   $target: /" || true
  else
    tail -n 40 "$build/$target.log" >&2
    echo "== $target found a crash (see $build/crash-* or $build/leak-*)" >&2
    status=1
  fi
done
exit "$status"
