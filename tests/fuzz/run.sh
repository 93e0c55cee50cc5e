#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and
# undefined-behaviour sanitizers, and runs one of them for a while.
#
#   tests/fuzz/run.sh TARGET SECONDS [CORPUS_DIR...]
#
# TARGET is bitmap or uri. The corpus directories seed the run and are only
# read; new inputs go to the build folder's own corpus, which later runs
# start from. Any crash, hang, leak, out-of-memory or sanitizer report ends
# the run with a non-zero status and leaves the input in the build folder's
# artifacts/TARGET/. FUZZ_JOBS=N runs N fuzzing processes at once (libFuzzer's
# fork mode); FUZZ_FLAGS adds libFuzzer options (for example
# -ignore_crashes=1 with FUZZ_JOBS, to collect every finding of a long run);
# VORN_FUZZ_BUILD chooses the build folder (default build-fuzz).
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 bitmap|uri SECONDS [CORPUS_DIR...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

case "$target" in
  bitmap) exe=fuzz_bitmap; max_len=1048576 ;;
  uri) exe=fuzz_uri_list; max_len=131072 ;;
  *) echo "$0: unknown target '$target' (bitmap or uri)" >&2; exit 2 ;;
esac
seeds=()
for dir in "$@"; do
  if [ ! -d "$dir" ]; then
    echo "$0: no corpus folder '$dir'" >&2
    exit 2
  fi
  seeds+=("$(cd "$dir" && pwd)")
done

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VORN_FUZZ_BUILD:-$root/build-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${FUZZ_JOBS:-1}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_FUZZ=ON -DVORN_SANITIZE=ON -DVORN_X11=OFF -DVORN_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "$exe" -j "$(nproc)" >/dev/null

corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts"
before=$(find "$artifacts" -type f | wc -l)

options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
         -artifact_prefix="$artifacts/" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
  options+=(-fork="$jobs")
fi
read -r -a extra <<<"${FUZZ_FLAGS:-}"
options+=(${extra[@]+"${extra[@]}"})

# Out of any terminal, in an empty folder: names the fuzzer makes up are
# read as files, and must reach neither a terminal nor the build's files.
here=$build/empty-cwd
mkdir -p "$here"
status=0
(cd "$here" && VORN_DRIVER=headless TZ=UTC \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
  "$build/tests/fuzz/$exe" "${options[@]}" "$corpus" ${seeds[@]+"${seeds[@]}"} </dev/null) || status=$?

after=$(find "$artifacts" -type f | wc -l)
if [ "$status" -ne 0 ] || [ "$after" -ne "$before" ]; then
  echo "$0: $target found a fault (status $status); inputs in $artifacts" >&2
  exit 1
fi
echo "$0: $target ran ${seconds}s without a finding"
