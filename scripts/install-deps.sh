#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that Tarnwick needs, when any is missing. Runs apt-get as
# root, or through sudo for an ordinary user.
#
#   install-deps.sh station          what the two programs need to build and run
#   install-deps.sh virtual-screen   a virtual screen, for a station where there is no display
#   install-deps.sh [tests]          all of that and what the tests, benchmarks and sanitizer
#                                    builds need (the default)
#
# Several sets may be named at once. A package the programs come to need (Hamlib's
# libhamlib-dev, say) goes into `station` below, and both commands then install it.
set -euo pipefail

# The two programs: compiler and build tools, Qt 6 Widgets with the window's font (DejaVu Sans
# in its semi-condensed cut, which only fonts-dejavu-extra has), PortAudio over ALSA,
# PulseAudio's client library (the station reads a sound server's input with it),
# libsndfile and libsoxr (recordings of any format and rate, and raw streams at any rate,
# converted to the station's 11025 samples/s), libmicrohttpd for the station's page
# (--serve), Hamlib for PTT through a rig's own control (CAT, rigctld, a CM108 interface) and
# its dial frequency, libcurl for the grabs' uploads (the OpenSSL flavour: Debian builds it
# with libssh2, so it speaks SFTP); FreeType and fontconfig, which write the pictures'
# captions; libsystemd, with which the station tells systemd it is ready; and file, with which
# cpack tells the programs among the files of a Debian package.
station=(
  build-essential cmake ninja-build pkg-config file
  qt6-base-dev libqt6gui6 fonts-dejavu-core fonts-dejavu-extra libfreetype-dev libfontconfig-dev
  portaudio19-dev libasound2-dev libpulse-dev
  libsndfile1-dev libsoxr-dev
  libmicrohttpd-dev
  libhamlib-dev
  libsystemd-dev
  libcurl4-openssl-dev
)

virtual_screen=(xvfb xauth)

# Beyond the station: the test and benchmark libraries, clang and its sanitizer runtime, FFTW
# (the analysis pass's yardstick), a virtual screen, a sound server of the tests' own, which
# ALSA's "default" device reaches, and lintian for the check of the Debian package.
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libfftw3-dev
  "${virtual_screen[@]}"
  # The zones the tests of the local clock read (Europe/London), in every Debian anyway
  tzdata
  pulseaudio pulseaudio-utils libasound2-plugins
  lintian
  # A real browser loading the station's page
  chromium
  # rigctld with its dummy rig, the rig the PTT-through-Hamlib tests key
  libhamlib-utils
  # systemd-analyze, which checks the service's unit
  systemd
  # sox, whose conversion of a recording the station's own is checked against
  sox
  # Servers of the tests' own on the loopback for the grabs' uploads (SFTP, FTP), and a clock
  # made by libfaketime for the grabs by the clock
  openssh-server vsftpd faketime
)

[ $# -eq 0 ] && set -- tests
packages=()
for set_name in "$@"; do
  case "$set_name" in
    station) packages+=("${station[@]}") ;;
    virtual-screen) packages+=("${virtual_screen[@]}") ;;
    tests) packages+=("${station[@]}" "${tests[@]}") ;;
    *)
      echo "install-deps.sh: unknown set '$set_name' (station, virtual-screen or tests)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
  echo "Run this script as root, or install them with apt-get." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
