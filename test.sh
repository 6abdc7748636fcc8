#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   ./test.sh            normal build in build/
#   KORVA_SANITIZE=ON ./test.sh   AddressSanitizer + UBSan build in build-asan/
# GUI tests run twice: off screen and on Xvfb (ctest -L offscreen / -L xvfb).
set -euo pipefail
cd "$(dirname "$0")"

sanitize="${KORVA_SANITIZE:-OFF}"
build_dir="build"
[ "$sanitize" = "ON" ] && build_dir="build-asan"
jobs="$(nproc 2>/dev/null || echo 2)"

bench="ON"
[ "$sanitize" = "ON" ] && bench="OFF"   # benchmarks measure the normal build only
# The benchmarks' own packages (ReportLab for bench_reportlab) only when they are built.
KORVA_WITH_BENCH="$([ "$bench" = "ON" ] && echo 1 || echo 0)" ./scripts/install-deps
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_SANITIZE="$sanitize" \
  -DKORVA_BUILD_BENCH="$bench" >/dev/null
ninja -C "$build_dir" -j "$jobs"
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
