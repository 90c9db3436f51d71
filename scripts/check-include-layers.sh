#!/usr/bin/env bash
# Every include points down the house: core/ is the ground floor and includes only itself; a
# subsystem includes core/ and the few rooms beside it that it drives; station/ joins the
# subsystems; ui/ and app/ stand on top. web/, the station's page, stands on core/ alone: it
# shows the station's state and the pictures it is handed, and only app/ wires it in. A line
# that includes a folder not allowed for its own fails the build, with the file, the line and
# what that folder may include.
#
# Also: below ui/ no source includes a Qt header, so the logic stays testable without Qt.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"

declare -A allowed=(
  [base]="base"
  [controls]="base controls"
  [state]="base controls state"
  [keying]="base controls state keying"
  [audio]="base controls state audio"
  [receiver]="base controls state audio receiver"
  [transmitter]="base controls state keying audio transmitter"
  [ident]="base controls state keying audio transmitter ident"
  [recording]="base controls state audio receiver recording"
  [schedule]="base controls state schedule"
  [station]="base controls state keying audio receiver transmitter ident recording schedule station"
  [publish]="base controls state receiver publish"
  [window]="base controls state keying audio receiver transmitter ident recording schedule station publish window"
  [process]="base keying process"
  [programs]="base controls state keying audio receiver transmitter ident recording schedule station publish window process programs"
)

status=0
for dir in "$src"/*/; do
  folder="$(basename "$dir")"
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "$dir: a folder the include rule does not know; add it to ${0##*/}" >&2
    status=1
    continue
  fi
  while IFS=: read -r file line text; do
    target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")"
    [ "$target" = "$text" ] && continue  # an include without a folder
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *)
        echo "$file:$line: $folder/ includes $target/; $folder/ may include only: ${allowed[$folder]}" >&2
        status=1
        ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" --include='*.h' --include='*.cpp' || true)
  case "$folder" in
    window | publish | programs) ;;
    *)
      if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$dir" --include='*.h' --include='*.cpp' >&2; then
        echo "$folder/ includes a Qt header: only window/, publish/ and programs/ may" >&2
        status=1
      fi
      ;;
  esac
done
exit $status
