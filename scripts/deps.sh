#!/usr/bin/env bash
# Installs the Debian packages of the named groups (scripts/packages/GROUP.txt:
# build, run, test, e2e, bench, fuzz, package; "all" for every group) that are
# missing, as root or through sudo. Does nothing when all are there.
#
#   scripts/deps.sh build run
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [[ $# -eq 0 ]]; then
  groups=("$here"/packages/*.txt)
  groups=("${groups[@]##*/}")
  echo "usage: deps.sh GROUP... (groups: ${groups[*]%.txt}, or all)" >&2
  exit 2
fi
lists=()
for group in "$@"; do
  if [[ "$group" == all ]]; then
    lists+=("$here"/packages/*.txt)
  elif [[ -f "$here/packages/$group.txt" ]]; then
    lists+=("$here/packages/$group.txt")
  else
    echo "deps.sh: no package group '$group' (scripts/packages/$group.txt)" >&2
    exit 2
  fi
done
missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  [[ " ${missing[*]} " == *" $pkg "* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < <(cat "${lists[@]}")
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
