#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for SECONDS seconds.
# Exits non-zero when a target finds a crash.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
targets=(fuzz_token_loop fuzz_check_pack fuzz_module_check fuzz_png_source)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZARNO_FUZZ=ON -DZARNO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The project's own files seed the corpora, so each fuzzer starts from an input that passes:
# the built pack, the composed module, and the pack's pictures as PNGs of several colour types.
for target in "${targets[@]}"; do mkdir -p "$build/corpus/$target"; done
if cmake --build "$build" -j"$(nproc)" --target zarno2_pack_file zarno2_module_file zarno2-pack >/dev/null 2>&1; then
  cp "$build/zarno2.pak" "$build/corpus/fuzz_check_pack/built.pak"
  head -c 9261 "$build/zarno2.pak" > "$build/corpus/fuzz_token_loop/opening"
  cp "$build/zarno2.s3m" "$build/corpus/fuzz_module_check/composed.s3m"
  pictures="$build/corpus-pictures"
  rm -rf "$pictures"
  if "$build/zarno2-pack" extract "$build/zarno2.pak" "$pictures" >/dev/null; then
    cp "$pictures/OpeningPicture.png" "$build/corpus/fuzz_png_source/palette.png"
    if command -v ffmpeg >/dev/null; then
      for format in gray gray16be rgb24 rgba ya8 rgb48be monob; do
        ffmpeg -v error -y -i "$pictures/OpeningPicture.png" -pix_fmt "$format" \
          "$build/corpus/fuzz_png_source/$format.png" || true
      done
    fi
  fi
  rm -rf "$pictures"
fi

declare -A max_len=([fuzz_token_loop]=70000 [fuzz_check_pack]=290824 [fuzz_module_check]=200000 \
  [fuzz_png_source]=120000)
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
