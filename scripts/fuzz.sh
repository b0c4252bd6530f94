#!/usr/bin/env bash
# Builds a fuzz target with clang and runs it: the history reader, or the
# photo readers with the test fixtures as the first inputs.
#   scripts/fuzz.sh [SECONDS] [history|photo]    (default 180, history)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p"; }
done
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARO_BUILD_FUZZ=ON -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF >/dev/null
target=${2:-history}
cmake --build "$top/build/fuzz" --target "${target}_fuzz"
corpus="$top/build/fuzz/corpus-$target"
mkdir -p "$corpus"
if [ "$target" = photo ]; then
  # One byte for the name the bytes come under (see PhotoFuzz.cpp), then a fixture.
  i=0
  for f in "$top"/tests/data/formats/*.heic "$top"/tests/data/formats/*.avif "$top"/tests/data/formats/*.jxl \
           "$top"/tests/data/formats/source.png "$top"/tests/data/damaged/*; do
    case "$f" in *.heic) n=2 ;; *.avif) n=3 ;; *.jxl) n=4 ;; *) n=1 ;; esac
    { printf "\\$(printf '%03o' $n)"; cat "$f"; } > "$corpus/seed$i"
    i=$((i + 1))
  done
  LSAN_OPTIONS="suppressions=$top/tests/fuzz/lsan.supp" \
  "$top/build/fuzz/tests/fuzz/photo_fuzz" "$corpus" -artifact_prefix="$top/build/fuzz/" \
    -max_total_time="${1:-180}" -max_len=65536 -timeout=20 -rss_limit_mb=4096
  exit
fi
printf 'a\r\nb\r\nc' > "$corpus/plain"
printf '\xef\xbb\xbf/x/a.jpg\r\n\r\n' > "$corpus/utf8"
printf '\xff\xfea\x00\r\x00\n\x00' > "$corpus/utf16le"
printf '\xfe\xff\x00a\x00\n' > "$corpus/utf16be"
"$top/build/fuzz/tests/fuzz/history_fuzz" "$corpus" -artifact_prefix="$top/build/fuzz/" -max_total_time="${1:-180}" -max_len=4096 -timeout=5
