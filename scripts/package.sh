#!/usr/bin/env bash
# Builds Kelvaro in Release and makes its Debian package with CPack, then
# checks it with desktop-file-validate, appstreamcli and lintian. The last
# line printed is the package's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" --package
build="$top/build/package"
# Debian's hardening, as its own packages are built (read at the first configure).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/kelvaro_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kelvaro_*_amd64.deb)
desktop-file-validate "$top/resources/kelvaro.desktop"
appstreamcli validate --no-net "$build/app/generated/org.kelvaro.Kelvaro.metainfo.xml" >&2
lintian --fail-on error "$deb" >&2
echo "$deb"
