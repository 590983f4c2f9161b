#!/usr/bin/env bash
# punctilla-convert as a whole process, beside lou_translate on the same text:
# processor time (user + system) and peak memory, medians, the two taken in
# turn (build/process_time).
#
#   bench/convert-process.sh [BUILD_DIR] [TEXT] [RUNS]
#   bench/convert-process.sh --big [BUILD_DIR]   a file of about 200 MB: peak memory
#
# Defaults: build/, tests/fixtures/corpus/iliad-all.txt, 15 runs. Needs
# liblouis-bin (lou_translate).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

big=0
if [ "${1:-}" = "--big" ]; then big=1; shift; fi
build="${1:-$top/build}"
text="${2:-$top/tests/fixtures/corpus/iliad-all.txt}"
runs="${3:-15}"
convert="$build/punctilla-convert"
for p in "$convert" "$build/process_time"; do
  [ -x "$p" ] || { echo "no $p: build it first" >&2; exit 2; }
done
[ -f "$text" ] || { echo "no text at $text" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ "$big" = 1 ]; then
  # About 200 MB of the text repeated: the memory stays that of one block.
  copies=$(( 200000000 / $(stat -c %s "$text") + 1 ))
  for _ in $(seq "$copies"); do cat "$text"; done > "$work/big.txt"
  echo "input: $(stat -c %s "$work/big.txt") bytes"
  "$build/process_time" 1 "exec '$convert' --to-sixdot '$work/big.txt' '$work/big.6xt'" "true"
  exit 0
fi

echo "text: $text ($(stat -c %s "$text") bytes)"
"$build/process_time" "$runs" "exec '$convert' --to-sixdot '$text' '$work/out.6xt'" \
  "exec lou_translate unicode.dis,grc-international-en.utb < '$text' > '$work/out.brl'"
