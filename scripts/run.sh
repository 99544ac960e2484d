#!/usr/bin/env bash
# Installs the dependencies, builds, prepares the embedded SQLite database on first use and starts the
# client. The administrator password is read from KORVO_ADMIN_PASSWORD or asked for; it is never
# printed. Each demo user gets a password of its own, printed this once.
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
  if [ -z "$PW" ]; then
    if [ ! -t 0 ]; then
      echo "run.sh: set KORVO_ADMIN_PASSWORD or run from a terminal to choose the administrator password" >&2
      exit 2
    fi
    while [ -z "$PW" ]; do
      read -r -s -p "Choose the administrator password: " PW
      echo
      if [ -n "$PW" ]; then
        read -r -s -p "Type it once more: " AGAIN
        echo
        if [ "$PW" != "$AGAIN" ]; then
          echo "The two differ; once more."
          PW=""
        fi
      fi
    done
  fi
  mkdir -p "$(dirname "$DB_FILE")"
  # A failed init leaves the file empty: remove it so that the next start tries again.
  if ! printf '%s\n' "$PW" | "$KORVOCTL" init --db "$DB" --admin-password - >/dev/null; then
    rm -f "$DB_FILE" "$DB_FILE-wal" "$DB_FILE-shm"
    exit 1
  fi
  unset PW AGAIN
  DEMO="$("$KORVOCTL" demo --db "$DB")"
  echo
  echo "The database is $DB_FILE."
  echo "Log in as 'admin' (or account 0) with the password you chose."
  echo "Demo users and their passwords (shown only now):"
  printf '%s\n' "$DEMO" | sed -n 's/^  \(.*\) password: \(.*\)$/  \1  \2/p'
  echo
fi

exec "$BUILD_DIR/src/client/korvo"
