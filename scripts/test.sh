#!/usr/bin/env bash
# Builds Kelvaro with its tests and runs every test (window tests on a virtual display).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" --tests
# No test runs a benchmark: they are built by a configure of their own (README).
cmake -S "$top" -B "$top/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build/test"
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1920x1200x24" \
  ctest --test-dir "$top/build/test" --output-on-failure -j2 "$@"
