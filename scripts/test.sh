#!/usr/bin/env bash
# Builds vorn with its tests in build-test/ and runs every test. With
# --sanitize, builds with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ instead. VORN_WERROR=ON in the environment makes every
# compiler warning an error. Installs what the tests need (the build, run,
# test and e2e groups of scripts/packages/). build/ stays the user's build,
# the one scripts/run.sh makes and `cmake --install build` installs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" build run test e2e
dir="$top/build-test"
flags=()
if [[ "${1:-}" == "--sanitize" ]]; then
  dir="$top/build-asan"
  flags=(-DVORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  # Leaks of the libraries beneath us, each with its reason, in the tree;
  # the count of suppressed ones would otherwise end every run's stderr.
  export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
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
