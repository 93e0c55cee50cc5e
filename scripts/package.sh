#!/usr/bin/env bash
# Builds the Debian package from a clean copy of the committed tree
# (dpkg-buildpackage -us -uc -b, the non-X tests run by dh_auto_test),
# checks the .deb and the .changes with lintian (an error or a warning
# fails), and leaves them in OUT_DIR (default build-deb/). Installs the
# package group of scripts/packages/ first.
#
#   scripts/package.sh [OUT_DIR]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out=$(mkdir -p "${1:-$top/build-deb}" && cd "${1:-$top/build-deb}" && pwd)
"$top/scripts/deps.sh" build run test package
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A clean copy: the committed files only, so no build folder or local
# change of the working tree goes into the package.
mkdir "$work/vorn"
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$top" archive HEAD | tar -x -C "$work/vorn"
else
  tar -C "$top" --exclude='./build*' --exclude=./.git -c . | tar -x -C "$work/vorn"
fi
(cd "$work/vorn" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
   dpkg-buildpackage -us -uc -b)
version=$(dpkg-parsechangelog -l "$work/vorn/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes="$work/vorn_${version}_${arch}.changes"
# lintian warns when run as root only to say so; that line is not a tag.
lintian --fail-on error,warning --info --pedantic "$changes"
rm -f "$out"/vorn_*.deb "$out"/vorn-dbgsym_*.deb "$out"/vorn_*.changes "$out"/vorn_*.buildinfo
cp "$work"/vorn_"$version"_"$arch".deb "$work"/vorn-dbgsym_"$version"_"$arch".deb "$changes" \
   "$work"/vorn_"$version"_"$arch".buildinfo "$out"/
echo "package: $out/vorn_${version}_${arch}.deb"
