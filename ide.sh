#!/usr/bin/env bash
# Builds Quorvel with its desktop IDE (Qt 6 Widgets) and opens the example
# project group in the IDE window, the add-in loaded, on a registry of its
# own (kept in build/ide-registry.reg between runs).  Needs a display.
set -euo pipefail
cd "$(dirname "$0")"

.ci/install-deps.sh build
log=$(mktemp)
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j "$(nproc)" --target quorvel quorvel-ide QuorvelD6 QVHtmlHelp; } >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "ide.sh: the build failed" >&2
  exit 1
fi
rm -f "$log"

exec build/bin/quorvel --registry build/ide-registry.reg ide "$@" examples/Demo.bpg
