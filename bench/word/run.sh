#!/usr/bin/env bash
# Splits a generated 1,000-question import document into 2,000 documents, composes a 100-question
# paper from 200 of them, writes 1,000 MHTML copies; then the same split and compose with python-docx.
# Usage: bench/word/run.sh [BUILD_DIR]   (BUILD_DIR defaults to build; word_bench must be built)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
bench="$build/bench/word/word_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/engine" "$work/python"

echo "== generating the 1,000-question import document (pictures in every question, a table in every third)"
/usr/bin/python3 "$root/tests/fixtures/word/make-fixtures.py" import "$work/import1000.docx" "$work" 1000
ls -l "$work/import1000.docx" | awk '{print "size:", $5, "bytes"}'

peak() { grep 'Maximum resident' "$1" | awk '{printf "  peak memory: %.1f MB\n", $6/1024}'; }
run() { # label, log, command...
    local log="$work/$2.time"; shift 2
    /usr/bin/time -v "$@" 2> "$log" | sed 's/^/  /'
    peak "$log"
}

echo "== korvo_word"
run split e1 "$bench" split "$work/import1000.docx" "$work/engine"
run compose e2 "$bench" compose "$work/engine" 200
run mhtml e3 "$bench" mhtml "$work/engine" 1000
echo "== python-docx $(/usr/bin/python3 -c 'import docx; print(docx.__version__)')"
run split p1 /usr/bin/python3 "$root/bench/word/python_docx_bench.py" split "$work/import1000.docx" "$work/python"
run compose p2 /usr/bin/python3 "$root/bench/word/python_docx_bench.py" compose "$work/python" 200
echo "  mhtml: python-docx has no HTML writer"
