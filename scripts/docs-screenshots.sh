#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the documents' pictures of the window anew, from the station as built, on a virtual
# screen of 1280 x 800 (the size of a small laptop's): the station receiving a weak slow-Hell
# signal (docs/receiving.png), on the air with a page received behind it
# (docs/station-1280x800.png), its deep view of a signal too weak for the channels
# (docs/deep-view.png, shown from the start as tarnwick.conf keeps it) and the PTT dialog
# (docs/ptt-dialog.png). Needs Xvfb, xdotool and ImageMagick's import; uses the build in build/
# or the one BUILD names.
#   scripts/docs-screenshots.sh [OUT-FOLDER]       (default: docs/)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$top/build}"
mkdir -p "${1:-$top/docs}"
out="$(realpath "${1:-$top/docs}")"
station="$build/src/programs/tarnwick"
cli="$build/src/programs/tarnwick-cli"
for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "docs-screenshots: '$tool' is not installed" >&2; exit 1; }
done
[ -x "$station" ] && [ -x "$cli" ] || { echo "docs-screenshots: build first ($build)" >&2; exit 1; }

if [ -z "${TARNWICK_SCREENSHOTS_INSIDE:-}" ]; then
  # The screen, without a window manager: the station maximises itself on it.
  exec env TARNWICK_SCREENSHOTS_INSIDE=1 BUILD="$build" \
    xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$out"
fi

work="$(mktemp -d)"
trap 'jobs -p | xargs -r kill 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
echo "G4ABC NONE" >QUAMBIX.INI
export XDG_RUNTIME_DIR="$work"
# What a far station sends, 10 dB under the noise of the whole band, and 20 dB under, where the
# channels show nothing and the deep view still reads it.
"$cli" send "CQ CQ DE G4ABC G4ABC K" weak.wav --level -40 --noise -30 >/dev/null
"$cli" send "CQ CQ DE G4ABC G4ABC K" weaker.wav --level -50 --noise -30 >/dev/null

# Starts the station on a file (and transmitting into one, so that no box says there is no
# sound card), waits for its window and for the file's end.
Start() {
  "$station" "$@" 2>>station.err &
  pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.1
  done
  for _ in $(seq 300); do
    grep -q "end of the capture file" station.err 2>/dev/null && break
    sleep 0.1
  done
  sleep 1
}
Stop() {
  kill -TERM "$pid"
  wait "$pid" || true
  : >station.err
}
Shot() { import -window root "$out/$1"; }
# The File menu's title at this screen's zoom, in screen pixels.
FileMenu() {
  xdotool mousemove 31 15 click 1
  sleep 0.7
}

Start --capture-wav weak.wav --pace max --playback-wav tx.wav
Shot receiving.png
Stop

# On the air: a text typed and Tx ON, the received page standing still behind it. The pace
# holds for the transmitted file too: 60 times real time sends a character in 0.6 s.
Start --capture-wav weak.wav --pace 60 --playback-wav tx.wav
xdotool mousemove 600 700 click 1
xdotool type --delay 20 "TNX FER THE REPORT 73 DE G4ABC K"
xdotool mousemove 83 776 click 1
sleep 3
Shot station-1280x800.png
Stop

# The deep view paints only while it is shown: shown from the start, as tarnwick.conf keeps it.
echo "deep-view = on" >tarnwick.conf
Start --capture-wav weaker.wav --pace max --playback-wav tx.wav
Shot deep-view.png
Stop
rm tarnwick.conf

Start --capture-wav weak.wav --pace max --playback-wav tx.wav
FileMenu
xdotool key p
sleep 1.5
Shot ptt-dialog.png
Stop
echo "docs-screenshots: receiving.png station-1280x800.png deep-view.png ptt-dialog.png in $out"
