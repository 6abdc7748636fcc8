#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   ./test.sh            normal build in build/
#   KORVA_SANITIZE=ON ./test.sh   AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps

sanitize="${KORVA_SANITIZE:-OFF}"
build_dir="build"
[ "$sanitize" = "ON" ] && build_dir="build-asan"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_SANITIZE="$sanitize" >/dev/null
ninja -C "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
