#!/usr/bin/env bash
# Fails when a file includes what its layer may not see. The program
# (frame/, clock/, bitmap/) sees <os2.h>, the C++ standard library and its
# own headers only; a platform folder never includes a folder above it, nor
# the few files below it that its layer leaves to another.
#
#   scripts/check_layers.sh [ROOT]    (ROOT: the source tree, default this one)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

standard="algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono
cinttypes climits clocale cmath compare complex concepts condition_variable cstdarg cstddef
cstdint cstdio cstdlib cstring ctime cwchar cwctype deque exception filesystem fstream
functional initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map
memory mutex new numeric optional ostream queue random ratio regex set span sstream stack
stdexcept streambuf string string_view system_error thread tuple type_traits typeinfo
unordered_map unordered_set utility variant vector version"

# Folders under platform/ and the folders they may not include from: the
# ones above them, and the driver for the layers that reach it through win/.
rules=(
  "controls:drivers"
  "prf:controls drivers"
  "win:prf controls"
  "drg:drivers gpi win controls prf"
  "drivers:drg gpi win controls prf"
  "gpi:drg drivers win controls prf"
  "core:gpi drg drivers win controls prf"
)

# Files below a folder that it may not include all the same. What a wait
# wakes for besides the display is the window layer's to watch and handle
# (the time zone's watch here; the close signals are in win/ itself), so a
# driver knows only its display.
left_to_win=(
  "drivers:core/local_zone.h"
)

bad=0
complain() {
  echo "$1: includes $2 ($3)" >&2
  bad=1
}

for dir in frame clock bitmap; do
  [ -d "$root/$dir" ] || continue
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1/' <<<"$line")
      case "$name" in
        "<os2.h>" | \"frame/*\" | \"clock/*\" | \"bitmap/*\" | '"resources/vorn_res.h"') ;;
        "<"*">")
          inner=${name#<}
          inner=${inner%>}
          [[ " ${standard//$'\n'/ } " == *" $inner "* ]] || complain "${file#"$root"/}" "$name" \
            "a program file sees only <os2.h> and the standard library"
          ;;
        *) complain "${file#"$root"/}" "$name" "a program file sees only <os2.h> and its own headers" ;;
      esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(find "$root/$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done

# Complains of each include in platform/$1 that names what matches $2 after
# its quote, shown as $3, for the reason $4.
forbid() {
  [ -d "$root/platform/$1" ] || return 0
  while IFS= read -r hit; do
    complain "${hit%%:*}" "$3" "$4"
  done < <(cd "$root" && grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$2" \
               "platform/$1" --include='*.cpp' --include='*.h' || true)
}

for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  for above in ${rule#*:}; do
    forbid "$folder" "$above/" "\"$above/...\"" "platform/$folder may not see $above/"
  done
done

for rule in "${left_to_win[@]}"; do
  folder=${rule%%:*}
  for header in ${rule#*:}; do
    forbid "$folder" "$header\"" "\"$header\"" "platform/$folder leaves it to win/"
  done
done
exit "$bad"
