#!/usr/bin/env bash
# Installs the dependencies, builds, starts a private PostgreSQL server and runs the whole test suite
# on SQLite and PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
KORVO_TEST_PG="$(scripts/pg-test-server.sh start)"
export KORVO_TEST_PG
trap 'scripts/pg-test-server.sh stop' EXIT
cd "${KORVO_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" "$@"
