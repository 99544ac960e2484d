#!/usr/bin/env bash
# Installs the dependencies, builds, prepares the embedded SQLite database on first use and starts the
# client. The administrator password is read from KORVO_ADMIN_PASSWORD, asked for, or generated and
# printed once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
BUILD_DIR="${KORVO_BUILD_DIR:-build}"
KORVOCTL="$BUILD_DIR/tools/korvoctl/korvoctl"
DB="$("$KORVOCTL" default-db)"
DB_FILE="${DB#sqlite:}"

if [ ! -f "$DB_FILE" ]; then
  PW="${KORVO_ADMIN_PASSWORD:-}"
  GENERATED=0
  if [ -z "$PW" ] && [ -t 0 ]; then
    read -r -s -p "Choose the administrator password (leave empty to generate one): " PW
    echo
  fi
  if [ -z "$PW" ]; then
    PW="$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 14)"
    GENERATED=1
  fi
  mkdir -p "$(dirname "$DB_FILE")"
  printf '%s\n' "$PW" | "$KORVOCTL" init --db "$DB" --admin-password -
  printf '%s\n' "$PW" | "$KORVOCTL" demo --db "$DB" --password -
  echo
  echo "The database is $DB_FILE."
  echo "Log in as 'admin' (or account 0). The demo users teacher, author and student use the same password."
  if [ "$GENERATED" -eq 1 ]; then
    echo "Generated password (shown only now): $PW"
  fi
  echo
fi

exec "$BUILD_DIR/src/client/korvo"
