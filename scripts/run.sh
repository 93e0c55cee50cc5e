#!/usr/bin/env bash
# Builds vorn (a release build in build/, without the tests) and starts it
# on the bundled classic dial, or on the bitmap named. Installs only what
# building and running it needs (scripts/packages/build.txt and run.txt).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh" build run
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVORN_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)"
if [[ $# -gt 0 ]]; then
  exec "$top/build/vorn" "$@"
fi
# From the dial's folder, so the title bar reads "classic.bmp".
cd "$top/resources/dials"
exec "$top/build/vorn" classic.bmp
