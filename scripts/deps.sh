#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need,
# but only those that are missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-image-formats-plugins libxcb1-dev
  libgl-dev libegl-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libjpeg62-turbo-dev
  liblcms2-dev libheif-dev libavif-dev libjxl-dev libraw-dev zlib1g-dev libtiff-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth
)
# The tests also ask a real window manager what it makes of the windows, and
# bash what the completion offers.
if [[ "${1:-}" == --tests ]]; then
  packages+=(openbox bash-completion)
fi
# The sanitizer builds: clang and its runtimes beside GCC's (scripts/sanitize.sh).
if [[ "${1:-}" == --sanitize ]]; then
  packages+=(openbox clang libclang-rt-14-dev)
fi
# The package is made with CPack's dpkg tools and checked by Debian's validators.
if [[ "${1:-}" == --package ]]; then
  packages+=(dpkg-dev file fakeroot lintian desktop-file-utils appstream)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
