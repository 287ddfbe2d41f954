#!/usr/bin/env bash
# Builds Quorvel and runs every test: the normal build with the whole test
# suite (the long runs over real source trees included), the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer) with the normal suite, and
# the fuzz targets for a bounded time.
#   ./test.sh          everything (what CI runs)
#   ./test.sh --quick  the normal build and the normal suite only
set -euo pipefail
cd "$(dirname "$0")"
quick=0
[ "${1:-}" = "--quick" ] && quick=1

.ci/install-deps.sh test
jobs=$(nproc)

echo "== build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
if [ $quick -eq 1 ]; then
  ctest --test-dir build -j "$jobs" --output-on-failure -LE long
  exit 0
fi
ctest --test-dir build -j "$jobs" --output-on-failure

if [ -x build/bin/quorvel-ide ]; then
  echo "== the demo script in the desktop IDE's real windows (Xvfb)"
  shots=$(mktemp -d)
  (cd examples && xvfb-run -a ../build/bin/quorvel --registry "$shots/registry.reg" ide \
     --screenshot "$shots" --script demo.qvs >/dev/null)
  ls "$shots"/*.png | wc -l | xargs echo "  windows saved:"
  rm -rf "$shots"
fi

echo "== sanitizer build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure -LE long

if command -v clang++ >/dev/null; then
  echo "== fuzz targets (bounded)"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DQV_FUZZ=ON -DQV_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  ctest --test-dir build-fuzz --output-on-failure -L fuzz
fi
echo "== all tests passed"
