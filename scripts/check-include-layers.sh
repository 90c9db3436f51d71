#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every include points down the house. The ladder itself is src/CMakeLists.txt's: each room's
# library sees only the rooms it may use, so the compiler refuses an include that points up.
# This reads the same ladder (the build writes it to rooms/ladder.txt, a line a room: its
# folder, 1 when it may use Qt, and the rooms it may include) and checks every file's quoted
# includes against it as text, which also covers what the compiler cannot see: a header
# compiled only inside rooms that see more than its own, and an include that climbs out of its
# folder ("../station/station.h"), which is found beside the file before any room's folder.
# Below the rooms that may use Qt no file includes a Qt header.
#
# A line that breaks the rule fails the build, with the file, the line and what its room may
# include.
set -euo pipefail
src="$1"
ladder="$2"

declare -A allowed=()
declare -A qt=()
while read -r room mayUseQt rooms; do
  [ -n "$room" ] || continue
  allowed[$room]="${allowed[$room]:-} $rooms"
  [ "$mayUseQt" = 1 ] && qt[$room]=1
done <"$ladder"

# The rooms, those inside another first (window/text_boxes before window).
mapfile -t rooms < <(printf '%s\n' "${!allowed[@]}" | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2)

# Sets `room` to the room that holds an included path: the innermost room of the ladder
# around it, else its first folder.
RoomOf() {
  local candidate
  for candidate in "${rooms[@]}"; do
    if [[ "$1" == "$candidate/"* ]]; then
      room="$candidate"
      return
    fi
  done
  room="${1%%/*}"
}

status=0
for own in "${rooms[@]}"; do
  # The room's own files, not those of a room inside it (window/text_boxes/ in window/).
  files=()
  while IFS= read -r file; do
    RoomOf "${file#"$src"/}"
    [ "$room" = "$own" ] && files+=("$file")
  done < <(find "$src/$own" -name '*.h' -o -name '*.cpp')
  [ ${#files[@]} -gt 0 ] || continue
  while IFS=: read -r file line text; do
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")"
    if [[ "$target" == *..* ]]; then
      echo "$file:$line: an include that climbs out of its folder; name the room: \"room/file.h\"" >&2
      status=1
      continue
    fi
    [[ "$target" == */* ]] || continue # a file beside it, in its own room
    [ -e "$src/$target" ] || continue    # made by the build (programs/version.h)
    RoomOf "$target"
    case " ${allowed[$own]} " in
      *" $room "*) ;;
      *)
        echo "$file:$line: $own/ includes $room/; $own/ may include only:${allowed[$own]}" >&2
        status=1
        ;;
    esac
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" || true)
  if [ -z "${qt[$own]+set}" ] &&
    grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "${files[@]}" >&2; then
    echo "$own/ includes a Qt header: only rooms that use Qt may (window/, publish/pictures/, programs/)" >&2
    status=1
  fi
done
exit $status
