#!/usr/bin/env bash
# Benchmarks the client layer's row moving: installs what is missing, builds, starts throwaway
# MariaDB servers, runs build/bench/dravn_bench against them (arguments are passed on, see
# dravn_bench --help) and stops the servers again, also when the benchmark fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVN_BUILD_DIR:-$top/build}
# shellcheck source=bench/bench_servers.sh
. "$top/bench/bench_servers.sh"
bench_build bench
bench_start_servers bench
"$build/bench/dravn_bench" "$@"
