#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: every test through CTest,
# then the tests that cross threads once more under ThreadSanitizer. In CI (CI=true) it also
# builds the Debian package, installs it and runs the installed programs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen

"$top/scripts/build.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)")

"$top/scripts/build.sh" "$top/build-tsan" -DTARNWICK_TSAN=ON -DTARNWICK_BUILD_UI=OFF
(cd "$top/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j"$(nproc)")

if [ "${CI:-}" = "true" ]; then
  "$top/scripts/check-package.sh" "$top/build"
fi
