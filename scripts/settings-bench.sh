#!/usr/bin/env bash
# Benchmarks opening large settings files: builds bench/settings_bench and runs it (arguments are
# passed on, see settings_bench --help). Needs no server; python3 is the reference reader.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVN_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target settings_bench >/dev/null
"$build/bench/settings_bench" "$@"
