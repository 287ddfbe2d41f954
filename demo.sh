#!/usr/bin/env bash
# Builds Quorvel and runs its demo: the headless IDE starts on a fresh
# registry, loads the add-in (which registers itself on first use) and runs
# the automation script examples/demo.qvs, printing what happened.
set -euo pipefail
cd "$(dirname "$0")"

.ci/install-deps.sh build
# Only what the demo runs (the program, the add-in, the help library), and
# quietly: the build's own lines are shown only when it fails.
log=$(mktemp)
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build -j "$(nproc)" --target quorvel QuorvelD6 QVHtmlHelp; } >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "demo.sh: the build failed" >&2
  exit 1
fi
rm -f "$log"

registry=$(mktemp -d)/registry.reg
trap 'rm -rf "$(dirname "$registry")"' EXIT
quorvel() { build/bin/quorvel --registry "$registry" "$@"; }

echo "== Running the demo script examples/demo.qvs"
quorvel run examples/demo.qvs
echo
echo "== The add-in registered itself in the registry on first use"
quorvel reg export 'HKEY_CURRENT_USER\Software\Borland\Delphi\6.0\Experts'
echo
echo "== The example project group as the project manager lists it"
quorvel project examples/Demo.bpg
echo
echo "== The main form's components, and one property read by name"
quorvel dfm --tree examples/Notes/NotesMain.dfm
quorvel dfm --get .Caption examples/Notes/NotesMain.dfm
echo
echo "== What stripping the main unit's comments would change (nothing is written)"
diff -u examples/Notes/NotesMain.pas <(quorvel strip examples/Notes/NotesMain.pas) | tail -n +3 || true
