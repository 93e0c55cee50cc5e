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
ctest --output-on-failure --no-tests=error -j"$(nproc)" -LE e2e
# The end-to-end tests run the program beside an X server and a window
# manager of their own; on a loaded machine one of them may miss a deadline,
# so a failed one is run once more (a real fault fails both times).
ctest --output-on-failure --no-tests=ignore -j"$(nproc)" -L e2e --repeat until-pass:2
