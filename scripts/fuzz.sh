#!/usr/bin/env bash
# Builds the history reader's fuzz target with clang and runs it.
#   scripts/fuzz.sh [SECONDS]    (default 180)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p"; }
done
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARO_BUILD_FUZZ=ON -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build/fuzz" --target history_fuzz
corpus="$top/build/fuzz/corpus"
mkdir -p "$corpus"
printf 'a\r\nb\r\nc' > "$corpus/plain"
printf '\xef\xbb\xbf/x/a.jpg\r\n\r\n' > "$corpus/utf8"
printf '\xff\xfea\x00\r\x00\n\x00' > "$corpus/utf16le"
printf '\xfe\xff\x00a\x00\n' > "$corpus/utf16be"
"$top/build/fuzz/tests/fuzz/history_fuzz" "$corpus" -artifact_prefix="$top/build/fuzz/" -max_total_time="${1:-180}" -max_len=4096 -timeout=5
