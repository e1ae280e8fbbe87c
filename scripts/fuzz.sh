#!/usr/bin/env bash
# A fuzzing session with a random seed, for as long as you give it:
#
#   bash scripts/fuzz.sh MINUTES
#
# Builds the fuzzer (the sanitize preset: Clang, AddressSanitizer + UBSan)
# and runs it from the committed seeds (fuzz/corpus). It adds nothing to the
# checkout: new inputs go to build/fuzz/corpus, and a finding is left in
# build/fuzz/findings/ with the command that replays it. At the end it prints
# the seed (give it to session.cmake as -DSEED to run the same session again)
# and the number of inputs tried. Exit status 1 when it found something.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-}
if [[ ! $minutes =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh MINUTES" >&2
  exit 2
fi

scripts/ensure-deps.sh build test
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --target api_fuzzer >/dev/null

seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
work=build/fuzz
rm -rf "$work/findings"
mkdir -p "$work/findings"
log=$work/session.log
echo "fuzz: seed $seed, $minutes min, from fuzz/corpus; log in $log"
status=0
cmake -DFUZZER=build/sanitize/fuzz/api_fuzzer -DWORK="$work/corpus" -DSEEDS=fuzz/corpus \
      -DSEED="$seed" -DSECONDS=$((minutes * 60)) -DARTIFACTS="$work/findings/" \
      -P fuzz/session.cmake >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
added=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -n 1)
echo "fuzz: seed $seed, ${executions:-?} inputs tried, ${added:-?} new inputs in $work/corpus"
if ((status != 0)); then
  grep -E 'broke its promise|ERROR: ' "$log" | head -n 5 || true
  for finding in "$work"/findings/*; do
    [[ -e $finding ]] && echo "fuzz: finding $finding: replay it with build/sanitize/fuzz/api_fuzzer $finding"
  done
  exit 1
fi
echo "fuzz: no finding"
