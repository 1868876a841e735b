#!/usr/bin/env bash
# Configures and builds the project into build/ (or $DRAVN_BUILD_DIR); with DRAVN_SANITIZE=1 into
# build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer, with DRAVN_SANITIZE=thread
# into build-tsan/ with ThreadSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitize=OFF
thread=OFF
default_build=$top/build
case "${DRAVN_SANITIZE:-0}" in
0 | "") ;;
1)
    sanitize=ON
    default_build=$top/build-sanitize
    ;;
thread)
    thread=ON
    default_build=$top/build-tsan
    ;;
*)
    echo "DRAVN_SANITIZE is 1 (address and undefined behaviour) or thread" >&2
    exit 2
    ;;
esac
build=${DRAVN_BUILD_DIR:-$default_build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVN_SANITIZE=$sanitize \
    -DDRAVN_SANITIZE_THREAD=$thread >/dev/null
cmake --build "$build" -j "$(nproc)"
