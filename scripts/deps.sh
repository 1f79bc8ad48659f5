#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named as arguments, when any
# is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libicu-dev libfmt-dev
  libtomlplusplus-dev libbrotli-dev libcpp-httplib-dev ca-certificates
  librust-url-dev libarchive-tools binutils-mingw-w64-x86-64
  gnome-keyring libsecret-tools libsecret-1-dev dbus trayer xdotool xclip
  libgtk-3-dev libegl-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth x11-apps x11-utils
  iproute2 util-linux
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

# Node.js may come from another packaging that bundles npm; only a missing command counts.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
