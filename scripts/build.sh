#!/usr/bin/env bash
# Configures and builds into build/ (incremental).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${KORVO_BUILD_DIR:-build}"
# Let ccache share objects between checkouts in different folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Objects compiled with a precompiled header are cached too.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
