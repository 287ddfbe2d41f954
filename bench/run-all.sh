#!/usr/bin/env bash
# Builds the benchmarks, runs each one pinned to one core (its peers and
# child processes too), and ends with one line per goal: the figure, the
# goal, and whether it holds.  Full outputs go to build-bench/bench-logs/.
#   bench/run-all.sh            every benchmark
#   bench/run-all.sh tokenizer  only those whose name holds "tokenizer"
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-}"
.ci/install-deps.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
logs=build-bench/bench-logs
mkdir -p "$logs"
# The last core: the one the system is least likely to use for itself.
core=$(( $(nproc) - 1 ))
goals=()
for program in build-bench/bin/bench_*; do
  name=$(basename "$program")
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  echo "== $name (core $core)"
  if ! taskset -c "$core" "$program" --benchmark_color=false >"$logs/$name.txt" 2>&1; then
    echo "   $name failed; see $logs/$name.txt"
    goals+=("goal: $name: did not run to its end MISSED")
    continue
  fi
  while IFS= read -r line; do goals+=("$line"); done < <(grep '^goal: ' "$logs/$name.txt" || true)
done
echo
echo "== goals"
missed=0
for line in "${goals[@]}"; do
  echo "${line#goal: }"
  [[ "$line" == *MISSED ]] && missed=$((missed + 1))
done
echo "$missed goal(s) missed"
