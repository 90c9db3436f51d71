#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts the station in the current folder (where its
# configuration file and recording live). Arguments go to the station, e.g.
#   ./scripts/run-station.sh --capture-wav signal.wav --pace 8
# Without a display (no X or Wayland) the station runs on a virtual screen under xvfb-run.
#
# Only the two programs are built, optimised and without debugging information, in
# build-station/, with only the packages they need: a small computer is spared the tests,
# their libraries and the sanitizer tools, which the test command (run-tests.sh) builds in
# build/. Nor is it given precompiled headers: built once, it is spared their 240 MB and the
# memory that making them takes, for a build about half as long again.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=1; fi
sets=(station)
[ "$headless" -eq 1 ] && sets+=(virtual-screen)
"$top/scripts/install-deps.sh" "${sets[@]}"
"$top/scripts/build.sh" "$top/build-station" -DCMAKE_BUILD_TYPE=Release \
  -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF -DTARNWICK_PRECOMPILE_HEADERS=OFF
station="$top/build-station/src/programs/tarnwick"
if [ "$headless" -eq 1 ]; then
  echo "No display found: starting the station under xvfb-run." >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$station" "$@"
fi
exec "$station" "$@"
