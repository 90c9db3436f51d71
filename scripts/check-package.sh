#!/usr/bin/env bash
# Builds the Debian package from a build folder (default build/), has lintian check it (an
# error fails the check; warnings are shown), installs it as a clean Debian 12 machine would
# (apt pulls in the libraries it needs), and checks that both programs run from their
# installed places and that its documents are where Debian keeps them. Needs root or sudo for
# the install, and lintian (install-deps.sh tests installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

cmake --build "$dir" --target tarnwick tarnwick-cli -- -j"$(nproc)"
(cd "$dir" && cpack -G DEB >/dev/null)
package=$(realpath "$(ls -t "$dir"/tarnwick_*.deb | head -n 1)")
# An error fails the check; the warnings left are explained in the README ("The Debian
# package").
command -v lintian >/dev/null || { echo "check-package: lintian is not installed" >&2; exit 1; }
echo "lintian $package"
lintian_status=0
report=$(lintian --fail-on error "$package" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$report" || true
[ "$lintian_status" -eq 0 ] || { echo "lintian found errors in $package" >&2; exit 1; }
echo "installing $package"
# The check leaves the machine as it found it: a package it installed is removed again.
preinstalled=$(dpkg-query -W -f='${Status}' tarnwick 2>/dev/null | grep -c "install ok installed" || true)
if [ "$preinstalled" -eq 0 ]; then
  trap '$sudo apt-get remove -y -qq tarnwick >/dev/null 2>&1 || true' EXIT
fi
$sudo apt-get install -y --no-install-recommends "$package" >/dev/null

for path in /usr/bin/tarnwick /usr/bin/tarnwick-cli \
            /usr/share/applications/tarnwick.desktop \
            /usr/share/icons/hicolor/scalable/apps/tarnwick.svg \
            /usr/share/man/man1/tarnwick.1.gz /usr/share/man/man1/tarnwick-cli.1.gz \
            /usr/share/doc/tarnwick/copyright /usr/share/doc/tarnwick/changelog.Debian.gz \
            /usr/share/doc/tarnwick/README.md.gz; do
  [ -e "$path" ] || { echo "missing after install: $path" >&2; exit 1; }
done

tarnwick --version
tarnwick-cli --version
work=$(mktemp -d)
trap 'rm -rf "$work"; if [ "$preinstalled" -eq 0 ]; then $sudo apt-get remove -y -qq tarnwick >/dev/null 2>&1 || true; fi' EXIT
tarnwick-cli send "CQ" "$work/cq.wav"
[ -s "$work/cq.wav" ] || { echo "tarnwick-cli send wrote nothing" >&2; exit 1; }
echo "package checked: $(dpkg-query -W -f='${Package} ${Version}' tarnwick)"
