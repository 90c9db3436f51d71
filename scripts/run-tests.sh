#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the whole test suite: every test through CTest,
# then the tests that cross threads once more under ThreadSanitizer. In CI (CI=true) it also
# builds the Debian package, installs it and runs the installed programs.
#
# Then, in CI or with TARNWICK_SANITIZE=1, it runs every test again, built with clang, under
# AddressSanitizer and UndefinedBehaviorSanitizer, together with a short run of each fuzz
# harness from its seed corpus. TARNWICK_SANITIZE=0 leaves that tree out (on two cores it
# takes about two thirds as long to build as the plain tree).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh" tests
export QT_QPA_PLATFORM=offscreen

# Runs the tests of a build folder, with ctest's further arguments: first those that mostly
# wait on the clock (label "waits", WAITS in tests/CMakeLists.txt), all of them at once, so that
# their minutes of audio played in real time pass side by side instead of one or two at a time;
# then the others, one to a processor. The real-time ones never share the processors with the
# busy ones, whose load could starve a stream of the sound server into a gap. Both runs go to
# the end; a failure in either fails the whole.
run_ctest() {
  local dir="$1"
  shift
  local status=0
  (cd "$dir" && ctest --output-on-failure -j8 -L '^waits$' "$@") || status=$?
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" -LE '^waits$' "$@") || status=$?
  return "$status"
}

# A clean clone in CI is built once and thrown away: without debugging information it builds
# in about half the time, and the package made from it is what a distribution would ship.
# In CI any compiler warning, in any of the trees, fails the run.
plain=()
strict=()
if [ "${CI:-}" = "true" ]; then
  plain=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
  strict=(-DTARNWICK_WERROR=ON)
fi
"$top/scripts/build.sh" "$top/build" "${plain[@]}" "${strict[@]}"
run_ctest "$top/build"

"$top/scripts/build.sh" "$top/build-tsan" -DTARNWICK_TSAN=ON -DTARNWICK_BUILD_UI=OFF \
  "${strict[@]}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest "$top/build-tsan"

if [ "${CI:-}" = "true" ]; then
  "$top/scripts/check-package.sh" "$top/build"
fi

sanitize="${TARNWICK_SANITIZE:-}"
[ -z "$sanitize" ] && [ "${CI:-}" = "true" ] && sanitize=1
if [ "$sanitize" = "1" ]; then
  # Optimised a little (-O1; the tests' own code not at all) and without benchmarks: the
  # sanitizers' checks are the point here. The soak is left to the plain build
  # (tests/schedule/CMakeLists.txt leaves it out of this tree).
  CC=clang CXX=clang++ "$top/scripts/build.sh" "$top/build-asan" -DTARNWICK_ASAN=ON \
    -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_BENCH=OFF "${strict[@]}"
  ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 strict_string_checks=1" \
    UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" run_ctest "$top/build-asan"
fi
