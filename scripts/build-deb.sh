#!/usr/bin/env bash
# Builds the Debian packages dravn6sqladm and dravn6sqladm-gui from a clean copy of the checkout's
# last commit (changes not committed are not in it): installs the build dependencies with
# apt-get, runs dpkg-buildpackage -b -us -uc and leaves the .deb files in build-deb/ (or
# $DRAVN_DEB_DIR); then lintian checks them when it is installed. The build runs `ctest -L unit`.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${DRAVN_DEB_DIR:-$top/build-deb}
# The copy always lies at the same path, so that the compiler cache serves a rebuild.
src=$out/dravn6sqladm

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive

rm -rf "$out"
mkdir -p "$src"
git -C "$top" archive --format=tar HEAD | tar -x -C "$src"

$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends dpkg-dev debhelper fakeroot >/dev/null
$sudo apt-get build-dep -y -qq "$src" >/dev/null

(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -b -us -uc)
rm -rf "$src"
status=0
if command -v lintian >/dev/null; then
    lintian --info "$out"/*.changes || status=$?
fi
echo "Packages in $out:"
ls -1 "$out"/*.deb
exit $status
