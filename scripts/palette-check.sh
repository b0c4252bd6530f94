#!/usr/bin/env bash
# Builds kelvaro-cli in Release and judges its main colours against
# scikit-learn's KMeans on three 24 MP photos made on the spot (a few
# minutes; not part of the test run). Prints a Markdown table.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
if ! dpkg-query -W -f='${Status}' python3-sklearn 2>/dev/null | grep -q 'install ok installed'; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends python3-sklearn
fi
cmake -S "$top" -B "$top/build/rel" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build/rel" --target kelvaro-cli kelvaro-cli-full
/usr/bin/python3 "$top/bench/palette_vs_sklearn.py" "$top/build/rel/app/kelvaro-cli" "$@"
