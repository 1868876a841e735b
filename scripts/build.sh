#!/usr/bin/env bash
# Configures and builds the project into build/ (or $DRAVN_BUILD_DIR); with DRAVN_SANITIZE=1 into
# build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitize=OFF
default_build=$top/build
if [ "${DRAVN_SANITIZE:-0}" = 1 ]; then
    sanitize=ON
    default_build=$top/build-sanitize
fi
build=${DRAVN_BUILD_DIR:-$default_build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVN_SANITIZE=$sanitize >/dev/null
cmake --build "$build" -j "$(nproc)"
