#!/usr/bin/env bash
# Installs the dependencies, builds, starts a private PostgreSQL server and runs the whole test suite
# on SQLite and PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
scripts/install-deps.sh
scripts/build.sh
# The shared server's folder: tests that need a cluster of their own (to crash it) make it beside this one.
export KORVO_PG_DIR="${KORVO_PG_DIR:-/tmp/korvo-pg-${KORVO_PG_PORT:-55432}}"
KORVO_TEST_PG="$(scripts/pg-test-server.sh start)"
export KORVO_TEST_PG
trap '"$ROOT/scripts/pg-test-server.sh" stop || true' EXIT
# A short run of each fuzz target over its seeds (needs clang); longer runs are for developers.
if command -v clang++ >/dev/null 2>&1; then
  for fuzz in scripts/fuzz-*.sh; do
    [ -x "$fuzz" ] || continue
    status=0
    "$fuzz" "${KORVO_FUZZ_SECONDS:-20}" >/tmp/korvo-fuzz.log 2>&1 || status=$?
    if [ "$status" != 0 ]; then
      cat /tmp/korvo-fuzz.log
      if [ "$status" = 3 ]; then
        echo "$fuzz: the fuzz target does not build" >&2
      else
        echo "$fuzz found a failing input" >&2
      fi
      exit 1
    fi
    echo "$fuzz: no crash in ${KORVO_FUZZ_SECONDS:-20}s"
  done
fi
cd "${KORVO_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" "$@"
