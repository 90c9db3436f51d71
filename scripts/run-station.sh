#!/usr/bin/env bash
# Installs what is missing, builds, and starts the station in the current folder (where its
# configuration file and recording live). Arguments go to the station, e.g.
#   ./scripts/run-station.sh --capture-wav signal.wav --pace 8
# Without a display (no X or Wayland) the station runs on a virtual screen under xvfb-run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build"
station="$top/build/src/app/tarnwick"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the station under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$station" "$@"
fi
exec "$station" "$@"
