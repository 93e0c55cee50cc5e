#!/usr/bin/env bash
# Installs a built vorn package on this machine, tries it as a user would,
# and removes it again:
#   1. `apt-get install ./vorn_*.deb` pulls in what it depends on;
#   2. `vorn /usr/share/vorn/dials/classic.bmp` maps a window under openbox
#      on a virtual X server, titled with the file named, and a screenshot
#      of it shows the dial (not a blank window);
#   3. the desktop entry's Exec line starts the clock on the classic dial,
#      titled "classic.bmp";
#   4. `apt-get remove vorn` leaves none of the package's files behind.
# Needs root (or sudo) and the package group of scripts/packages/.
#
#   tests/package/install-check.sh DEB [SCREENSHOT_DIR]
set -euo pipefail
deb=$(readlink -f "$1")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
work=$(mktemp -d)
pids=()

fail() { echo "install-check: $*" >&2; exit 1; }
# Ends the processes this script started, newest first, by their pids.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

dpkg-query -W vorn >/dev/null 2>&1 && fail "vorn is installed already; remove it first"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
dpkg-query -L vorn >"$work/files"
echo "installed $(wc -l <"$work/files") paths"

# A virtual X server of our own (it picks its display) with openbox.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
display_written() { [[ -s "$work/display" ]]; }
within 20 display_written || fail "Xvfb did not start"
n=$(head -1 "$work/display")
export DISPLAY=":$n"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
within 20 manager_up || fail "openbox did not start"
export USER_INI="$work/user.ini.db"

# Starts the command given, waits for its window titled $1, keeps a
# screenshot as $2, checks that the dial shows, and closes it.
try_clock() {
  local title=$1 shot=$2
  shift 2
  "$@" >"$work/vorn.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  find_window() { win=$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | head -1) && [[ -n "$win" ]]; }
  within 20 find_window || { cat "$work/vorn.log" >&2; fail "no window from: $*"; }
  local name
  name=$(xdotool getwindowname "$win")
  [[ "$name" == "$title" ]] || fail "window titled '$name', not '$title'"
  # The first paint lands soon after the map; the dial's pels are then there.
  painted() {
    import -window root "PNG24:$shot" 2>/dev/null &&
      import -window "$win" "PNG24:$work/window.png" 2>/dev/null &&
      [[ $(/usr/bin/convert "$work/window.png" -format '%k' info:) -gt 50 ]]
  }
  within 20 painted || fail "the screenshot $shot shows no dial"
  [[ -s "$work/vorn.log" ]] && { cat "$work/vorn.log" >&2; fail "vorn wrote to stderr"; }
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "ok: '$title' ($shot)"
}

try_clock /usr/share/vorn/dials/classic.bmp "$shots/installed.png" vorn /usr/share/vorn/dials/classic.bmp

# The menu entry, as a desktop starts it with no file: its Exec line with
# the field codes dropped.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/vorn.desktop)
[[ -n "$exec_line" ]] || fail "the desktop entry has no Exec line"
eval "set -- ${exec_line//%[fFuU]/}"
try_clock classic.bmp "$shots/menu-entry.png" "$@"

DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get remove -y vorn >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get remove failed"; }
left=()
while read -r path; do
  # A shared folder (/usr/bin) stays; a file, or a folder of vorn's own, not.
  if [[ -e "$path" ]] && { [[ ! -d "$path" ]] || [[ "$path" == *vorn* ]]; }; then left+=("$path"); fi
done <"$work/files"
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
echo "ok: removed, nothing left of $(wc -l <"$work/files") paths"
