#!/usr/bin/env bash
# Builds Kelvaro with AddressSanitizer and UndefinedBehaviorSanitizer, with
# GCC and with clang, and runs every test under each as scripts/test.sh does.
# A report ends the program it is in and fails the run. Not part of
# scripts/test.sh: each compiler's build and run take longer than it.
#   scripts/sanitize.sh [-j JOBS] [gcc|clang]... [-- CTEST ARGS]
# JOBS (default: the cores, at most 8) is for the build; ctest runs two tests
# at once unless told otherwise after --.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
compilers=()
while (($#)); do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    gcc|clang) compilers+=("$1"); shift ;;
    --) shift; break ;;
    *) echo "usage: $0 [-j JOBS] [gcc|clang]... [-- CTEST ARGS]" >&2; exit 2 ;;
  esac
done
((${#compilers[@]})) || compilers=(gcc clang)
"$top/scripts/deps.sh" --sanitize

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa unloads its driver when a display closes; what the driver's globals
# still held would then look leaked, so the driver stays loaded.
dri=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
# The leaks that are the system libraries' own.
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"

for compiler in "${compilers[@]}"; do
  build="$top/build/sanitize-$compiler"
  # GCC's runtimes linked in, as clang's are, so that none must come first
  # among the libraries loaded (the driver comes before them).
  if [[ $compiler == gcc ]]; then
    cxx=g++ link="-static-libasan -static-libubsan"
  else
    cxx=clang++ link=""
  fi
  # Every report ends its program with a stack and is kept in a file too,
  # so that one in a child whose failure a test expects is still seen.
  reports="$build/reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  common="exitcode=86:log_path=$reports/report:log_exe_name=1"
  export ASAN_OPTIONS="$common:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="$common:print_stacktrace=1:halt_on_error=1"

  start=$SECONDS
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined $link" >/dev/null
  cmake --build "$build" -j "$jobs"
  built=$SECONDS
  status=0
  xvfb-run -a -s "-screen 0 1920x1200x24" env LD_PRELOAD="$dri" \
    ctest --test-dir "$build" --output-on-failure -j2 "$@" || status=$?
  echo "$compiler: build $((built - start)) s (-j $jobs), tests $((SECONDS - built)) s"
  if compgen -G "$reports/report*" >/dev/null; then
    cat "$reports"/report* >&2
    echo "$compiler: the sanitizers' reports are above (and in $reports)" >&2
    exit 1
  fi
  ((status == 0)) || exit "$status"
done
