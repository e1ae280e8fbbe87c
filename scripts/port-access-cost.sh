#!/usr/bin/env bash
# The library's own work per port access, in instructions, counted by
# callgrind over the library benchmark (platform services that do nothing).
# What is counted is everything run inside a benchmark but the benchmark's
# own functions, its no-op services among them; the port accesses are the
# calls of those services. Usage: scripts/port-access-cost.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-default}
scripts/ensure-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target library_benchmark >/dev/null
program=build/$preset/bench/library_benchmark
profile=$(mktemp)
trap 'rm -f "$profile"' EXIT

for workload in TwoByteTransaction DisplayCharacter; do
  valgrind --tool=callgrind --callgrind-out-file="$profile" --compress-strings=no \
    --toggle-collect="*::BM_${workload}(benchmark::State&)" \
    "$program" --benchmark_filter="$workload" --benchmark_min_time=0.01 >/dev/null 2>&1
  accesses=$(awk '/^cfn=/ { service = ($0 ~ /\(anonymous namespace\)::(read|write)\(/) }
                  /^calls=/ && service { split($1, count, "="); total += count[2] }
                  END { print total }' "$profile")
  library=$(callgrind_annotate --inclusive=no --auto=no --threshold=100 "$profile" |
    sed -n '/file:function/,$p' | grep -E '^ *[0-9,]+ ' |
    grep -v -E ':(\(anonymous namespace\)|benchmark::)|^ *[0-9,]+ +(\([^)]*\) +)?\./' |
    awk '{ gsub(",", "", $1); total += $1 } END { print total }')
  awk -v w="$workload" -v i="$library" -v a="$accesses" \
    'BEGIN { printf "%-20s %12d instructions / %9d port accesses = %.2f per access\n", w, i, a, i / a }'
done
