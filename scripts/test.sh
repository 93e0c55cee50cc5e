#!/usr/bin/env bash
# Builds vorn and runs every test. With --sanitize, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan instead.
# VORN_WERROR=ON in the environment makes every compiler warning an error.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
dir="$top/build"
flags=()
if [[ "${1:-}" == "--sanitize" ]]; then
  dir="$top/build-asan"
  flags=(-DVORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
if [[ -n "${VORN_WERROR:-}" ]]; then
  flags+=(-DVORN_WERROR="$VORN_WERROR")
fi
cmake -S "$top" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure --no-tests=error -j"$(nproc)"
