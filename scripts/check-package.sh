#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# An error fails the check; the warnings left are explained in docs/building.md ("Installing
# and the Debian package").
command -v lintian >/dev/null || { echo "check-package: lintian is not installed" >&2; exit 1; }
echo "lintian $package"
lintian_status=0
report=$(lintian --fail-on error "$package" 2>&1) || lintian_status=$?
grep -v '^running with root privileges' <<<"$report" || true
[ "$lintian_status" -eq 0 ] || { echo "lintian found errors in $package" >&2; exit 1; }
echo "installing $package"
# The check leaves the machine as it found it: a package it installed is removed again, and the
# stations' user it made goes with it (a package leaves its system user behind, as Debian does).
preinstalled=$(dpkg-query -W -f='${Status}' tarnwick 2>/dev/null | grep -c "install ok installed" || true)
user_there=0
if getent passwd tarnwick >/dev/null; then user_there=1; fi
leave_as_found() {
  if [ "$preinstalled" -eq 0 ]; then $sudo apt-get remove -y -qq tarnwick >/dev/null 2>&1 || true; fi
  if [ "$user_there" -eq 0 ] && getent passwd tarnwick >/dev/null; then
    $sudo userdel tarnwick >/dev/null 2>&1 || true
    $sudo groupdel tarnwick >/dev/null 2>&1 || true
  fi
}
trap leave_as_found EXIT
$sudo apt-get install -y --no-install-recommends "$package" >/dev/null

for path in /usr/bin/tarnwick /usr/bin/tarnwick-cli \
            /usr/share/applications/tarnwick.desktop \
            /usr/share/icons/hicolor/scalable/apps/tarnwick.svg \
            /usr/share/man/man1/tarnwick.1.gz /usr/share/man/man1/tarnwick-cli.1.gz \
            /usr/share/doc/tarnwick/copyright /usr/share/doc/tarnwick/changelog.Debian.gz \
            /usr/share/doc/tarnwick/README.md.gz /usr/share/doc/tarnwick/changelog.gz \
            /usr/share/doc/tarnwick/user-guide.md /usr/share/doc/tarnwick/building.md \
            /usr/share/doc/tarnwick/design.md \
            /usr/lib/systemd/system/tarnwick@.service /usr/lib/sysusers.d/tarnwick.conf \
            /usr/share/doc/tarnwick/examples/tarnwick-NAME.default; do
  [ -e "$path" ] || { echo "missing after install: $path" >&2; exit 1; }
done

tarnwick --version
tarnwick-cli --version
work=$(mktemp -d)
trap 'rm -rf "$work"; leave_as_found' EXIT
tarnwick-cli send "CQ" "$work/cq.wav"
[ -s "$work/cq.wav" ] || { echo "tarnwick-cli send wrote nothing" >&2; exit 1; }

# The service: its user made by the install, in the groups that open the sound card and the
# serial ports; the installed unit as systemd checks it, its manual page now on the man path.
if command -v systemd-sysusers >/dev/null; then
  for group in audio dialout; do
    id -nG tarnwick | tr ' ' '\n' | grep -qx "$group" ||
      { echo "the user tarnwick is not in the group $group" >&2; exit 1; }
  done
fi
if command -v systemd-analyze >/dev/null; then
  verified=$(systemd-analyze verify tarnwick@check.service 2>&1) ||
    { echo "systemd-analyze verify: $verified" >&2; exit 1; }
  [ -z "$verified" ] || { echo "systemd-analyze verify: $verified" >&2; exit 1; }
fi
# The unit's command line, as its user, with no display: it receives the file and grabs it.
if getent passwd tarnwick >/dev/null && command -v setpriv >/dev/null; then
  folder="$work/state/tarnwick/check"
  mkdir -p "$folder/grabs"
  cp "$work/cq.wav" "$folder/cq.wav"
  chown -R tarnwick:tarnwick "$work/state"
  chmod 755 "$work"
  command=$(sed -n 's/^ExecStart=//p' /usr/lib/systemd/system/tarnwick@.service |
            sed "s#%S#$work/state#g; s#%i#check#g; s#\$TARNWICK_OPTIONS##")
  # shellcheck disable=SC2086
  (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$folder" \
     setpriv --reuid=tarnwick --regid=tarnwick --init-groups \
     $command --capture-wav cq.wav --pace max --playback-wav "$folder/tx.wav" \
     --grab "$folder/grabs" >/dev/null 2>"$work/station.err") &
  station=$!
  for _ in $(seq 100); do
    grep -q "end of the capture file" "$work/station.err" && break
    sleep 0.1
  done
  kill -TERM "$station"
  status=0
  wait "$station" || status=$?
  [ "$status" -eq 143 ] ||
    { echo "the service's command line ended with $status, not 143:" >&2; cat "$work/station.err" >&2; exit 1; }
  [ -s "$folder/grabs/latest-hell.png" ] ||
    { echo "the service's command line grabbed nothing:" >&2; cat "$work/station.err" >&2; exit 1; }
  echo "the service's command line ran as tarnwick: $(grep -c . "$work/station.err") lines on stderr"
fi
echo "package checked: $(dpkg-query -W -f='${Package} ${Version}' tarnwick)"
