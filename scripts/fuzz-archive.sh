#!/usr/bin/env bash
# Builds the .bck reader's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it on
# the seed corpus for a while. Exits non-zero when the fuzzer finds a crash, leak or hang (3 when the
# target does not build); the input that caused it is left in the output folder's artifacts/.
#
#   scripts/fuzz-archive.sh [seconds]        default 30 seconds
#   KORVO_FUZZ_DIR=folder                    build and corpus folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

RUN_SECONDS="${1:-30}"
OUT="${KORVO_FUZZ_DIR:-build-fuzz}"
CXX_FUZZ="${CXX_FUZZ:-clang++}"
SEEDS=tests/archive/fuzz/corpus
TARGET="$OUT/fuzz_archive_reader"
SOURCES=(src/archive/*.cpp tests/archive/fuzz/fuzz_archive_reader.cpp)

mkdir -p "$OUT/corpus" "$OUT/artifacts"

rebuild=0
if [ ! -x "$TARGET" ]; then
  rebuild=1
else
  for f in "${SOURCES[@]}" src/archive/*.h; do
    if [ "$f" -nt "$TARGET" ]; then rebuild=1; break; fi
  done
fi
if [ "$rebuild" = 1 ]; then
  echo "fuzz-archive: building $TARGET"
  # shellcheck disable=SC2046
  if ! "$CXX_FUZZ" -std=c++20 -O1 -g -fPIC -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Isrc $(pkg-config --cflags Qt6Core zlib) \
    "${SOURCES[@]}" $(pkg-config --libs Qt6Core zlib) -o "$TARGET"; then
    echo "fuzz-archive: the fuzz target does not build" >&2
    exit 3
  fi
fi

echo "fuzz-archive: running for ${RUN_SECONDS}s"
# New inputs go to the first folder; the committed seeds stay as they are.
"$TARGET" -max_total_time="$RUN_SECONDS" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$OUT/artifacts/" "$OUT/corpus" "$SEEDS"
