#!/usr/bin/env bash
# Builds vorn and starts it on a bundled dial (or on the bitmap named).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target vorn
exec "$top/build/vorn" "${1:-$top/resources/dials/classic.bmp}"
