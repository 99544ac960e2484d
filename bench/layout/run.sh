#!/usr/bin/env bash
# Typesets a 100-question paper (a picture in every question, a table in every third): the DOCX work
# alone, through SQLite, with LibreOffice's rendering; then the same three documents with python-docx.
# Usage: bench/layout/run.sh [BUILD_DIR]   (BUILD_DIR defaults to build; layout_bench and word_bench
# must be built)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
count=100

echo "== the question and answer documents of a $count-question import document"
/usr/bin/python3 "$root/tests/fixtures/word/make-fixtures.py" import "$work/import.docx" "$work" "$count"
"$build/bench/word/word_bench" split "$work/import.docx" "$work" > /dev/null
du -ch "$work"/q*.docx "$work"/a*.docx | tail -1 | awk '{print "  question and answer documents:", $1}'

echo "== korvo_layout"
"$build/bench/layout/layout_bench" docx "$work" "$count" 20 | sed 's/^/  /'
"$build/bench/layout/layout_bench" store "$work" "$count" | sed 's/^/  /'
"$build/bench/layout/layout_bench" render "$work" "$count" | sed 's/^/  /'
echo "== python-docx"
/usr/bin/python3 "$root/bench/layout/python_typeset_bench.py" "$work" "$count" 5 | sed 's/^/  /'
