#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vorn needs, when any is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache dpkg-dev debian-archive-keyring
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libcurl4-openssl-dev libssl-dev nlohmann-json3-dev zlib1g-dev libpng-dev libjpeg-dev libgl1-mesa-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils
    jackd2 libjack-jackd2-dev
    python3-mido clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

install_command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $EUID -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    bash -c "$install_command"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo DEBIAN_FRONTEND=noninteractive bash -c "$install_command"
else
    echo "Some packages are missing. Install them with:" >&2
    echo "    sudo bash -c '$install_command'" >&2
    exit 1
fi
