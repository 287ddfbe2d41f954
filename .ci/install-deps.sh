#!/usr/bin/env bash
# Installs the Debian packages that Quorvel's build, tests and demo need,
# but only those that are missing.  Usage: install-deps.sh build|test
set -euo pipefail

build_pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpcre2-dev libcli11-dev diffutils qt6-base-dev)
# Real inputs for the tests: the Free Pascal compiler and sources, Lazarus form files;
# clang for the fuzz targets; Xvfb to run the desktop IDE without a screen.
test_pkgs=(fp-compiler fpc-source lazarus-src clang libclang-rt-14-dev xvfb xauth)

want=("${build_pkgs[@]}")
[ "${1:-build}" = test ] && want+=("${test_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
