#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail
packages=(build-essential cmake pkg-config python3 openssl qt6-base-dev libmariadb-dev
          mariadb-server mariadb-client libgtest-dev libgmock-dev fonts-dejavu-core libgl-dev time
          libcli11-dev libssl-dev libzstd-dev libxxhash-dev zstd)
if [ "${1:-}" = "--gui" ]; then
    packages+=(xauth)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
