#!/usr/bin/env bash
# Builds the import document reader's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs it on the seed corpus for a while: DOCX packages and paragraph texts, planned with every import
# variant, the first questions cut out as the import does. Exits non-zero when the fuzzer finds a
# crash, leak or hang (3 when the target does not build); the input that caused it is left in the
# output folder's artifacts/.
#
#   scripts/fuzz-import.sh [seconds]         default 30 seconds
#   KORVO_FUZZ_DIR=folder                    build and corpus folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

RUN_SECONDS="${1:-30}"
OUT="${KORVO_FUZZ_DIR:-build-fuzz}"
CXX_FUZZ="${CXX_FUZZ:-clang++}"
SEEDS=tests/exchange/fuzz/corpus
TARGET="$OUT/fuzz_import_reader"
SOURCES=(src/word/*.cpp src/archive/GbkCodec.cpp
         src/exchange/GbkText.cpp src/exchange/ParameterLineParser.cpp src/exchange/AnswerChecker.cpp
         src/exchange/ImportPlanner.cpp
         tests/exchange/fuzz/fuzz_import_reader.cpp)

mkdir -p "$OUT/corpus-import" "$OUT/artifacts"

rebuild=0
if [ ! -x "$TARGET" ]; then
  rebuild=1
else
  for f in "${SOURCES[@]}" src/exchange/*.h src/word/*.h src/archive/GbkCodec.h; do
    if [ "$f" -nt "$TARGET" ]; then rebuild=1; break; fi
  done
fi
if [ "$rebuild" = 1 ]; then
  echo "fuzz-import: building $TARGET"
  # shellcheck disable=SC2046
  if ! "$CXX_FUZZ" -std=c++20 -O1 -g -fPIC -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Isrc $(pkg-config --cflags Qt6Core libzip pugixml zlib) \
    "${SOURCES[@]}" $(pkg-config --libs Qt6Core libzip pugixml zlib) -o "$TARGET"; then
    echo "fuzz-import: the fuzz target does not build" >&2
    exit 3
  fi
fi

echo "fuzz-import: running for ${RUN_SECONDS}s"
# New inputs go to the first folder; the committed seeds stay as they are.
"$TARGET" -max_total_time="$RUN_SECONDS" -max_len=200000 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$OUT/artifacts/" "$OUT/corpus-import" "$SEEDS"
