#!/usr/bin/env bash
# Installs, with apt-get, whatever Velmora's build and tests need that is missing.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++ clang lld libpng-dev zlib1g-dev libdeflate-dev libgif-dev libwebp-dev nlohmann-json3-dev libimagequant-dev libcli11-dev pkg-config libgtest-dev libbenchmark-dev
          qt6-base-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
