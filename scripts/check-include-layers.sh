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
  [core]="core"
  [audio]="core audio"
  [receiver]="core audio receiver"
  [transmitter]="core audio transmitter"
  [ident]="core audio transmitter ident"
  [recording]="core audio receiver recording"
  [schedule]="core schedule"
  [station]="core audio receiver transmitter ident recording schedule station"
  [ui]="core audio receiver transmitter ident recording schedule station ui"
  [web]="core web"
  [app]="core audio receiver transmitter ident recording schedule station ui web app"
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
    ui | app) ;;
    *)
      if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$dir" --include='*.h' --include='*.cpp' >&2; then
        echo "$folder/ includes a Qt header: only ui/ and app/ may" >&2
        status=1
      fi
      ;;
  esac
done
exit $status
