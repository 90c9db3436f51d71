#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes, for real, the faults an unattended station meets, and prints what the station did and
# how long it took to answer: the sound server's sink taken away and brought back, the server
# killed, restarted and frozen, down or frozen when the station starts, a USB serial adapter lost (a pseudo-terminal hung up and a new
# one put at the same path), a warning box nobody answers, a capture FIFO, the clipboard, a
# full disk under --playback-wav, the wall clock stepped a day forward and put right by hours
# (and, asked for, the station held up by SIGSTOP while it records), every way out while the
# sound server is frozen, a full grab folder, and the clock stepped back under the grabs
# (slow_disk_grabs, a disk whose syncs take 300 ms under the grabs while the station receives and
# transmits, and stalled_disk_grabs, syncs of a minute, are run only when named). Not run in CI:
# it needs root (a tmpfs is mounted, /dev/ttyUSB7 is
# made a link to a pseudo-terminal), Xvfb, xdotool, xclip, PulseAudio, strace, faketime, sox and
# sndfile-info, and takes about five minutes. Run it a few times and compare: a shared machine
# gives noisy times.
#
#   scripts/fault-drill.sh                 # every fault, with the build in build/
#   BUILD=build-station scripts/fault-drill.sh sink_transmit clock_step
#
# Each result is one line: "fault: what <tab> value". Times are in milliseconds, from the
# moment the fault was made (or the exit asked for) to what the station said or did, seen on
# its stderr (each line stamped as it arrived) or in its serial-line system calls (strace: the
# RTS line lowered). A pseudo-terminal has no modem lines, so the station's line changes fail
# there with ENOTTY, which it leaves alone as a real port's would succeed; strace still shows
# each change as it is made.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$top/build}"
station="$build/src/programs/tarnwick"
cli="$build/src/programs/tarnwick-cli"
port_path=/dev/ttyUSB7
port_name=USB7

for program in "$station" "$cli"; do
  [ -x "$program" ] || { echo "fault-drill: $program is missing; build first" >&2; exit 1; }
done
for tool in Xvfb xdotool xclip pulseaudio pactl paplay strace faketime soxi sndfile-info python3 import; do
  command -v "$tool" >/dev/null || { echo "fault-drill: '$tool' is not installed" >&2; exit 1; }
done
[ "$(id -u)" = 0 ] || { echo "fault-drill: run as root (a tmpfs, a link in /dev)" >&2; exit 1; }
if [ -e "$port_path" ] && [ ! -L "$port_path" ]; then
  echo "fault-drill: $port_path is a real device here; not touched" >&2
  exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
pulse_pid=""
holder_pid=""
declare -a started=()
cleanup() {
  # The shell's own notices of the processes ended here are of no interest.
  exec 2>/dev/null
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && { kill -CONT "$pulse_pid"; kill -KILL "$pulse_pid"; } 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -L "$port_path" ] && rm -f "$port_path"
  mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
  wait 2>/dev/null
  if [ -n "${KEEP:-}" ]; then echo "fault-drill: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# ---- time, and what was said when

now_us() { echo "${EPOCHREALTIME/./}"; }
ms_between() { echo $((($2 - $1) / 1000)); }
report() { printf '%s: %s\t%s\n' "$1" "$2" "$3"; }

# Each line of the station's stderr with the microsecond it arrived.
stamp() {
  while IFS= read -r line; do printf '%s %s\n' "${EPOCHREALTIME/./}" "$line"; done
}

# The stamp of the first line of FILE matching PATTERN stamped at or after AFTER, waiting at
# most SECONDS for it; nothing when it did not come.
said_at() {
  local file=$1 pattern=$2 after=$3 seconds=$4
  local give_up=$(($(now_us) + seconds * 1000000))
  while [ "$(now_us)" -lt "$give_up" ]; do
    local at
    at=$(awk -v after="$after" -v p="$pattern" '$1 >= after && index($0, p) { print $1; exit }' "$file" 2>/dev/null)
    [ -n "$at" ] && { echo "$at"; return 0; }
    sleep 0.02
  done
  return 1
}

# The microsecond strace saw the RTS line lowered (TIOCMBIC with RTS) at or after AFTER.
rts_lowered_at() {
  local trace=$1 after=$2 seconds=$3
  local give_up=$(($(now_us) + seconds * 1000000))
  while [ "$(now_us)" -lt "$give_up" ]; do
    local at
    at=$(awk -v after="$after" '/TIOCMBIC/ && /TIOCM_RTS/ { t = $2; sub(/\./, "", t); if (t >= after) { print t; exit } }' "$trace" 2>/dev/null)
    [ -n "$at" ] && { echo "$at"; return 0; }
    sleep 0.02
  done
  return 1
}
rts_raised() { grep -q 'TIOCMBIS.*TIOCM_RTS' "$1" 2>/dev/null; }

# Both lines low at the end: the last change of each in the trace lowered it (or none was made).
lines_low_at_end() {
  awk '/TIOCMBI[SC]/ {
         up = ($0 ~ /TIOCMBIS/)
         if ($0 ~ /TIOCM_RTS/) rts = up
         if ($0 ~ /TIOCM_DTR/) dtr = up
       }
       END { print (rts || dtr) ? "no (RTS " rts ", DTR " dtr ")" : "yes" }' "$1"
}

# The exit status of the station as its tracer saw it (a signal that killed it: 128 + n).
exit_status() {
  local trace=$1
  sleep 0.2
  awk -v p="$pid" '$1 == p && /\+\+\+ exited with/ { print $(NF - 1) }
                   $1 == p && /\+\+\+ killed by/ { print "killed by " $5 }' "$trace"
}

wait_gone() {
  local pid=$1 seconds=$2
  local give_up=$(($(now_us) + seconds * 1000000))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$(now_us)" -gt "$give_up" ] && return 1
    sleep 0.01
  done
  return 0
}

# ---- the virtual screen and the sound server

Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "fault-drill: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

mkdir -p "$work/pulse/home" "$work/pulse/runtime"
chmod 700 "$work/pulse/runtime"
export HOME="$work/pulse/home" XDG_RUNTIME_DIR="$work/pulse/runtime"
export XDG_CONFIG_HOME="$work/pulse/home" XDG_STATE_HOME="$work/pulse/home"
export PULSE_SERVER="unix:$work/pulse/runtime/pulse/native"
unset PULSE_SINK PULSE_SOURCE ALSA_CONFIG_PATH
sink_args="sink_name=radio format=s16le rate=11025 channels=1"

pulse_start() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-target=file:"$work/pulse/log" --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-null-sink $sink_args" >/dev/null 2>&1 &
  pulse_pid=$!
  for _ in $(seq 150); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink radio >/dev/null && pactl set-default-source radio.monitor >/dev/null
}
pulse_kill() {
  [ -n "$pulse_pid" ] || return
  kill -CONT "$pulse_pid" 2>/dev/null
  kill -KILL "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null
  pulse_pid=""
}
sink_unload() {
  local id
  id=$(pactl list short modules | awk '$2 == "module-null-sink" { print $1; exit }')
  [ -n "$id" ] && pactl unload-module "$id"
}
sink_load() {
  pactl load-module module-null-sink $sink_args >/dev/null &&
    pactl set-default-sink radio >/dev/null && pactl set-default-source radio.monitor >/dev/null
}
streams() { pactl list short "$1" 2>/dev/null | grep -c .; }
wait_streams() {
  local kind=$1 seconds=$2
  local give_up=$(($(now_us) + seconds * 1000000))
  while [ "$(streams "$kind")" -lt 1 ]; do
    [ "$(now_us)" -gt "$give_up" ] && return 1
    sleep 0.05
  done
}

# ---- a serial adapter: a pseudo-terminal at $port_path, hung up when its holder ends

cat >"$work/pty_holder.py" <<'EOF'
import os, pty, signal, sys, time
master, slave = pty.openpty()
name = os.ttyname(slave)
os.close(slave)
link = sys.argv[1]
tmp = link + ".new"
os.symlink(name, tmp)
os.rename(tmp, link)
print(name, flush=True)
def leave(*_):
    # The adapter pulled: the name goes, and the terminal is hung up.
    try:
        os.unlink(link)
    except OSError:
        pass
    os.close(master)
    sys.exit(0)
signal.signal(signal.SIGTERM, leave)
while True:
    try:
        os.read(master, 4096)
    except OSError:
        time.sleep(0.05)
EOF
port_plug() {
  python3 "$work/pty_holder.py" "$port_path" >"$work/holder.out" 2>&1 &
  holder_pid=$!
  for _ in $(seq 50); do [ -L "$port_path" ] && return 0; sleep 0.05; done
  return 1
}
port_pull() {
  [ -n "$holder_pid" ] || return
  kill -TERM "$holder_pid" 2>/dev/null
  wait "$holder_pid" 2>/dev/null
  holder_pid=""
}

# ---- the station

# start_station NAME "CALL PORT"|- [options...]: the station in its own folder $work/NAME, its
# stderr stamped into NAME/err and its ioctl calls traced into NAME/trace. Sets $pid.
pid=""
tracer=""
start_station() {
  local name=$1 ini=$2
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir"
  [ "$ini" != - ] && echo "$ini" >"$dir/QUAMBIX.INI"
  strace -f -q -ttt --seccomp-bpf -e trace=ioctl -e signal=none -o "$dir/trace" \
    "$station" --folder "$dir" "$@" 2> >(stamp >"$dir/err") >/dev/null &
  tracer=$!
  started+=("$tracer")
  pid=""
  for _ in $(seq 100); do
    pid=$(pgrep -P "$tracer" -x tarnwick | head -1)
    [ -n "$pid" ] && break
    sleep 0.05
  done
  started+=("$pid")
  # The window maximised by the station itself on a bare X server, a second after it shows.
  for _ in $(seq 200); do
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.05
  done
  sleep 2
}

# Types TEXT into the transmit box and presses Tx ON (the window maximised on 1280 x 800).
tx_on() {
  xdotool mousemove 600 700 click 1
  xdotool type --delay 30 "$1"
  xdotool mousemove 83 776 click 1
}

# Asks the station to leave with SIGTERM and tells how long it took and with what status.
stop_station() {
  local name=$1
  local t0
  t0=$(now_us)
  kill -TERM "$pid" 2>/dev/null
  if wait_gone "$pid" 20; then
    report "$name" "exit after SIGTERM (ms)" "$(ms_between "$t0" "$(now_us)")"
    report "$name" "exit status" "$(exit_status "$work/$name/trace")"
  else
    report "$name" "exit after SIGTERM" "NOT within 20 s"
    kill -KILL "$pid" 2>/dev/null
  fi
  sleep 0.2
  grep -q "ended by force" "$work/$name/err" && report "$name" "way out" "ended by force"
}

shot() { import -window root "$work/$1.png" 2>/dev/null && cp "$work/$1.png" "${SHOTS:-$work}/" 2>/dev/null; }

# ---- the faults

# The sink goes while the station receives (a USB sound card unplugged) and comes back.
sink_receive() {
  local f=sink_receive
  start_station $f "NOCALL NONE"
  wait_streams source-outputs 20 || { report $f "capture" "never reached the server"; stop_station $f; return; }
  local t0 t1 at
  t0=$(now_us)
  sink_unload
  at=$(said_at "$work/$f/err" "Audio input lost" "$t0" 20) &&
    report $f "'Audio input lost' after the unload (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "'Audio input lost'" "never said"
  sleep 4
  t1=$(now_us)
  sink_load
  at=$(said_at "$work/$f/err" "Audio input back" "$t1" 30) &&
    report $f "'Audio input back' after the load (ms)" "$(ms_between "$t1" "$at")" ||
    report $f "'Audio input back'" "never said"
  report $f "lost/back said" "$(grep -c 'Audio input lost' "$work/$f/err")/$(grep -c 'Audio input back' "$work/$f/err")"
  stop_station $f
}

# The sink goes in the middle of a transmission, and comes back.
sink_transmit() {
  local f=sink_transmit
  port_plug
  start_station $f "NOCALL $port_name"
  tx_on "TEST TEST"
  if ! wait_streams sink-inputs 20 || ! rts_raised "$work/$f/trace"; then
    report $f "transmission" "did not start"; stop_station $f; port_pull; return
  fi
  sleep 2
  local t0 t1 at
  t0=$(now_us)
  sink_unload
  at=$(rts_lowered_at "$work/$f/trace" "$t0" 20) &&
    report $f "PTT low after the unload (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "PTT" "NOT lowered within 20 s"
  at=$(said_at "$work/$f/err" "Audio output lost" "$t0" 20) &&
    report $f "'Audio output lost' after the unload (ms)" "$(ms_between "$t0" "$at")"
  sleep 1
  shot sink_transmit_lost
  sleep 3
  t1=$(now_us)
  sink_load
  at=$(said_at "$work/$f/err" "Audio output back" "$t1" 30) &&
    report $f "'Audio output back' after the load (ms)" "$(ms_between "$t1" "$at")" ||
    report $f "'Audio output back'" "never said"
  shot sink_transmit
  stop_station $f
  report $f "lines low at the end" "$(lines_low_at_end "$work/$f/trace")"
  port_pull
}

# The sound server killed during a transmission, then SIGTERM.
kill_transmit() {
  local f=kill_transmit
  port_plug
  start_station $f "NOCALL $port_name"
  tx_on "TEST TEST"
  if ! wait_streams sink-inputs 20 || ! rts_raised "$work/$f/trace"; then
    report $f "transmission" "did not start"; stop_station $f; port_pull; return
  fi
  sleep 2
  local t0 at
  t0=$(now_us)
  pulse_kill
  at=$(rts_lowered_at "$work/$f/trace" "$t0" 10) &&
    report $f "PTT low after the kill (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "PTT after the kill" "still up after 10 s"
  sleep 1
  stop_station $f
  report $f "lines low at the end" "$(lines_low_at_end "$work/$f/trace")"
  port_pull
  pulse_start
}

# The sound server killed and started again (a desktop session restarting) while receiving.
restart_receive() {
  local f=restart_receive
  start_station $f "NOCALL NONE"
  wait_streams source-outputs 20 || { report $f "capture" "never reached the server"; stop_station $f; return; }
  local t0 t1 at
  t0=$(now_us)
  pulse_kill
  at=$(said_at "$work/$f/err" "Audio input lost" "$t0" 20) &&
    report $f "'Audio input lost' after the kill (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "'Audio input lost'" "never said"
  sleep 4
  pulse_start
  t1=$(now_us)
  at=$(said_at "$work/$f/err" "Audio input back" "$t1" 40) &&
    report $f "'Audio input back' after the server answers (ms)" "$(ms_between "$t1" "$at")" ||
    report $f "'Audio input back'" "never said"
  wait_streams source-outputs 10 && report $f "capture stream on the new server" "yes"
  stop_station $f
}

# The station started while the sound server is down (a station that starts at boot, before the
# operator's desktop), then the server started: heard without a restart of the station.
server_after_station() {
  local f=server_after_station
  pulse_kill
  start_station $f "NOCALL NONE"
  local t1 at
  pulse_start
  t1=$(now_us)
  at=$(said_at "$work/$f/err" "Audio input back" "$t1" 30) &&
    report $f "'Audio input back' after the server answers (ms)" "$(ms_between "$t1" "$at")" ||
    report $f "'Audio input back'" "never said"
  wait_streams source-outputs 10 && report $f "capture stream on the server" "yes"
  stop_station $f
}

# The sound server frozen (SIGSTOP) when the station starts: the start is not held up by it, and
# once the server goes on the station hears it.
frozen_start() {
  local f=frozen_start
  kill -STOP "$pulse_pid"
  local t0 t1 at
  t0=$(now_us)
  start_station $f "NOCALL NONE"
  at=$(said_at "$work/$f/err" "Cannot Open Audio Input Device" "$t0" 30) &&
    report $f "started, deaf, with the server frozen (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "start" "not within 30 s"
  t1=$(now_us)
  kill -CONT "$pulse_pid"
  at=$(said_at "$work/$f/err" "Audio input back" "$t1" 30) &&
    report $f "'Audio input back' after the server goes on (ms)" "$(ms_between "$t1" "$at")" ||
    report $f "'Audio input back'" "never said"
  stop_station $f
}

# A USB serial adapter lost mid-transmission (its pseudo-terminal hung up, its name gone), and
# a new one at the same path.
port_loss() {
  local f=port_loss
  port_plug
  start_station $f "NOCALL $port_name"
  tx_on "TEST TEST"
  if ! wait_streams sink-inputs 20 || ! rts_raised "$work/$f/trace"; then
    report $f "transmission" "did not start"; stop_station $f; port_pull; return
  fi
  sleep 2
  local t0 t1 at
  t0=$(now_us)
  port_pull
  at=$(said_at "$work/$f/err" "PTT port lost" "$t0" 20) &&
    report $f "'PTT port lost', transmission ended, after the hang-up (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "'PTT port lost'" "never said"
  report $f "said" "$(grep -m1 'PTT port lost' "$work/$f/err" | cut -d' ' -f2-)"
  sleep 2
  t1=$(now_us)
  port_plug
  at=$(said_at "$work/$f/err" "PTT port back" "$t1" 20) &&
    report $f "'PTT port back' after a new terminal at $port_path (ms)" "$(ms_between "$t1" "$at")" ||
    report $f "'PTT port back'" "never said"
  stop_station $f
  port_pull
}

# First start in an empty folder: the box "No Configuration File !" is never answered, and the
# station receives a capture file all the same.
first_start_box() {
  local f=first_start_box
  mkdir -p "$work/$f/grabs"
  "$cli" send "CQ DE G4ABC" "$work/cq.wav" >/dev/null 2>&1
  local t0 at
  t0=$(now_us)
  start_station $f - --capture-wav "$work/cq.wav" --pace max --grab "$work/$f/grabs"
  at=$(said_at "$work/$f/err" "end of the capture file" "$t0" 120) &&
    report $f "capture file received to its end, box unanswered, from start (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "capture" "did not reach the end within 120 s"
  report $f "box said on stderr" "$(grep -c 'No Configuration File' "$work/$f/err")"
  shot first_start_box
  stop_station $f
  local mean
  mean=$(convert "$work/$f/grabs/latest-hell.png" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
  report $f "grab at exit: mean grey (1 = blank white)" "${mean:-no picture}"
}

# A FIFO as the capture file: refused at once, never waited on.
capture_fifo() {
  local f=capture_fifo
  mkdir -p "$work/$f"
  mkfifo "$work/$f/in.wav"
  local t0 status
  t0=$(now_us)
  timeout 20 "$station" --folder "$work/$f" --capture-wav "$work/$f/in.wav" 2>"$work/$f/err" >/dev/null
  status=$?
  report $f "refused after (ms)" "$(ms_between "$t0" "$(now_us)")"
  report $f "exit status" "$status"
  report $f "said" "$(head -1 "$work/$f/err")"
}

# The desktop's clipboard and selection are left as they were while characters are sent.
clipboard() {
  local f=clipboard
  # In the foreground (-quiet), so that they are ended with the rest.
  printf 'the user clipboard' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  started+=("$!")
  printf 'the user selection' | xclip -quiet -selection primary >/dev/null 2>&1 &
  started+=("$!")
  sleep 0.5
  start_station $f "NOCALL NONE" --playback-wav "$work/clipboard-tx.wav"
  tx_on "TE"
  # The first character is taken at once; the second after the first's 30 s at 2 chars/min.
  sleep 34
  report $f "clipboard after two characters taken" "$(xclip -o -selection clipboard)"
  report $f "selection after two characters taken" "$(timeout 2 xclip -o -selection primary)"
  report $f "transmitted to the WAV (bytes)" "$(stat -c %s "$work/clipboard-tx.wav" 2>/dev/null || echo none)"
  stop_station $f
}

# --playback-wav on a full small tmpfs.
full_disk() {
  local f=full_disk
  mkdir -p "$work/full"
  mount -t tmpfs -o size=200k tmpfs "$work/full" || { report $f "tmpfs" "cannot mount"; return; }
  start_station $f "NOCALL NONE" --playback-wav "$work/full/tx.wav"
  local t0 at size=0 last=0 grew
  t0=$(now_us)
  tx_on "TEST TEST TEST"
  # When the file last grew: the disk full.
  grew=$t0
  local give_up=$(($(now_us) + 40000000))
  while [ "$(now_us)" -lt "$give_up" ]; do
    size=$(stat -c %s "$work/full/tx.wav" 2>/dev/null || echo 0)
    [ "$size" != "$last" ] && { last=$size; grew=$(now_us); }
    grep -q "Audio output lost" "$work/$f/err" && break
    sleep 0.02
  done
  at=$(said_at "$work/$f/err" "Audio output lost" "$t0" 1) &&
    report $f "said after the file last grew (ms)" "$(ms_between "$grew" "$at")" ||
    report $f "write failure" "never said"
  report $f "said" "$(grep -m1 'Audio output lost' "$work/$f/err" | cut -d' ' -f2-)"
  shot full_disk
  local t1 status
  t1=$(now_us)
  kill -TERM "$pid"
  wait_gone "$pid" 20
  report $f "exit after SIGTERM (ms)" "$(ms_between "$t1" "$(now_us)")"
  report $f "exit status" "$(exit_status "$work/$f/trace")"
  sleep 0.3
  report $f "stderr at exit" "$(tail -1 "$work/$f/err" | cut -d' ' -f2-)"
  report $f "WAV by soxi" "$(soxi "$work/full/tx.wav" 2>&1 | grep -E 'Duration|FAIL' | tr -s ' ' | head -1)"
  report $f "WAV by libsndfile" "$(sndfile-info "$work/full/tx.wav" 2>&1 | grep -E '^Frames|Error' | head -1)"
  umount "$work/full"
}

# The wall clock stepped a day forward with a recording and a repeating beacon armed.
clock_step() {
  local f=clock_step
  local dir="$work/$f"
  mkdir -p "$dir"
  local at1 at2 at3 at4
  at1=$(date -d '+4 min' '+%Y-%m-%d %H:%M')
  at2=$(date -d '+8 min' '+%Y-%m-%d %H:%M')
  at3=$(date -d '+10 min' '+%Y-%m-%d %H:%M')
  at4=$(date -d '+14 min' '+%Y-%m-%d %H:%M')
  printf 'recording-start = %s\nrecording-stop = %s\nbeacon-start = %s\nbeacon-text = CQ DE G4ABC\nbeacon-stop = %s\n' \
    "$at1" "$at2" "$at3" "$at4" >"$dir/tarnwick.conf"
  head -c 4096 /dev/urandom >"$dir/store.dat"
  cp "$dir/store.dat" "$work/store.before"
  echo "+0" >"$work/faketime"
  local lib
  lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
  LD_PRELOAD="$lib" FAKETIME_TIMESTAMP_FILE="$work/faketime" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 start_station $f "G4ABC NONE" --playback-wav "$work/beacon.wav"
  sleep 2
  local t0 at
  t0=$(now_us)
  echo "+1d" >"$work/faketime"
  at=$(said_at "$dir/err" "skipped" "$t0" 30) &&
    report $f "first event skipped after the step (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "skip" "never said"
  sleep 0.5
  shot clock_step
  sleep 12
  grep skipped "$dir/err" | cut -d' ' -f2- | while IFS= read -r line; do report $f "stderr" "$line"; done
  shot clock_step_later
  stop_station $f
  cmp -s "$dir/store.dat" "$work/store.before" && report $f "store.dat" "unchanged" ||
    report $f "store.dat" "CHANGED"
  [ -e "$work/beacon.wav" ] && report $f "beacon" "KEYED ($(stat -c %s "$work/beacon.wav") bytes)" ||
    report $f "beacon" "nothing transmitted"
}

# A small computer that boots with its clock hours behind: the station arms its slots by that
# clock, and then the clock is put right, past a recording's start and a beacon's.
clock_behind() {
  local f=clock_behind
  local dir="$work/$f"
  mkdir -p "$dir"
  printf 'recording-start = %s\nrecording-stop = %s\nbeacon-start = %s\nbeacon-text = CQ DE G4ABC\n' \
    "$(date -d '-2 hour' '+%Y-%m-%d %H:%M')" "$(date -d '+2 hour' '+%Y-%m-%d %H:%M')" \
    "$(date -d '-1 hour' '+%Y-%m-%d %H:%M')" >"$dir/tarnwick.conf"
  head -c 4096 /dev/urandom >"$dir/store.dat"
  cp "$dir/store.dat" "$work/store.before"
  echo "-5h" >"$work/faketime"
  local lib
  lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -1)
  LD_PRELOAD="$lib" FAKETIME_TIMESTAMP_FILE="$work/faketime" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 start_station $f "G4ABC NONE" --playback-wav "$work/behind.wav"
  sleep 2
  local t0 at
  t0=$(now_us)
  echo "+0" >"$work/faketime"
  at=$(said_at "$dir/err" "dropped" "$t0" 30) &&
    report $f "first start dropped after the clock was put right (ms)" "$(ms_between "$t0" "$at")" ||
    report $f "drop" "never said"
  sleep 12
  grep dropped "$dir/err" | cut -d' ' -f2- | while IFS= read -r line; do report $f "stderr" "$line"; done
  stop_station $f
  cmp -s "$dir/store.dat" "$work/store.before" && report $f "store.dat" "unchanged" ||
    report $f "store.dat" "CHANGED"
  [ -e "$work/behind.wav" ] && report $f "beacon" "KEYED ($(stat -c %s "$work/behind.wav") bytes)" ||
    report $f "beacon" "nothing transmitted"
}

# Not in the default run (it waits for the next whole minute and holds the station up for
# minutes): the station stopped with SIGSTOP while it records from the sound server, for a
# minute (all of it kept by the server) and for four (more than the server keeps), and let go
# with SIGCONT. The records in store.dat are counted against the time that passed.
held_up() {
  local f=held_up
  local dir="$work/$f"
  mkdir -p "$dir"
  printf 'recording-start = %s\n' "$(date -d '+1 min' '+%Y-%m-%d %H:%M')" >"$dir/tarnwick.conf"
  paplay --device=radio --raw --format=s16le --rate=11025 --channels=1 </dev/urandom &
  local player=$!
  start_station $f "NOCALL NONE"
  local give_up=$(($(now_us) + 90000000))
  while [ ! -s "$dir/store.dat" ] && [ "$(now_us)" -lt "$give_up" ]; do sleep 0.1; done
  local t0
  t0=$(now_us)
  local hold
  for hold in 60 240; do
    sleep 10
    kill -STOP "$pid"
    sleep "$hold"
    kill -CONT "$pid"
    sleep 20
    local records expected
    records=$(($(stat -c %s "$dir/store.dat") / 1024))
    expected=$((($(now_us) - t0) * 11025 / 4096 / 1000000))
    report $f "records after a ${hold} s hold" "$records of $expected the time holds"
  done
  grep 'Audio input' "$dir/err" | cut -d' ' -f2- | while IFS= read -r line; do report $f "stderr" "$line"; done
  kill "$player" 2>/dev/null
  stop_station $f
}

# Every way out while the sound server is frozen (SIGSTOP) in the middle of a transmission.
frozen_exit() {
  local way
  for way in menu TERM INT HUP; do
    local f=frozen_exit_$way
    port_plug
    start_station $f "NOCALL $port_name"
    tx_on "TEST TEST"
    if ! wait_streams sink-inputs 20 || ! rts_raised "$work/$f/trace"; then
      report $f "transmission" "did not start"; stop_station $f; port_pull; continue
    fi
    sleep 1
    kill -STOP "$pulse_pid"
    sleep 0.5
    local t0
    if [ "$way" = menu ]; then
      # File, then its last item (Exit); the time from the key that chooses it.
      xdotool mousemove 25 13 click 1
      sleep 0.3
      xdotool key Up
      t0=$(now_us)
      xdotool key Return
    else
      t0=$(now_us)
      kill "-$way" "$pid"
    fi
    if wait_gone "$pid" 20; then
      report $f "exit (ms)" "$(ms_between "$t0" "$(now_us)")"
      local low
      low=$(rts_lowered_at "$work/$f/trace" "$t0" 1) &&
        report $f "PTT low after the exit was asked (ms)" "$(ms_between "$t0" "$low")"
      report $f "exit status" "$(exit_status "$work/$f/trace")"
    else
      report $f "exit" "NOT within 20 s"
      kill -KILL "$pid"
    fi
    sleep 0.2
    report $f "lines low at the end" "$(lines_low_at_end "$work/$f/trace")"
    grep -q "ended by force" "$work/$f/err" && report $f "way out" "ended by force"
    port_pull
    pulse_kill
    pulse_start
  done
}

# Not in the default run (it waits for the next whole minute): the box of a first start left
# unanswered while a scheduled beacon goes out behind it.
box_beacon() {
  local f=box_beacon
  local dir="$work/$f"
  mkdir -p "$dir"
  # The next minute that leaves the station 20 s to start.
  local start
  start=$(date -d '+80 sec' '+%Y-%m-%d %H:%M')
  printf 'beacon-start = %s\nbeacon-text = CQ CQ\n' "$start" >"$dir/tarnwick.conf"
  start_station $f - --playback-wav "$work/box-beacon.wav"
  local t0
  t0=$(now_us)
  local give_up=$(($(now_us) + 100000000))
  while [ ! -e "$work/box-beacon.wav" ] && [ "$(now_us)" -lt "$give_up" ]; do sleep 0.2; done
  if [ -e "$work/box-beacon.wav" ]; then
    report $f "beacon on the air, box unanswered, after (s)" "$((($(now_us) - t0) / 1000000))"
  else
    report $f "beacon" "did not go out"
  fi
  sleep 5
  shot box_beacon
  report $f "box said on stderr" "$(grep -c 'No Configuration File' "$dir/err")"
  report $f "beacon audio so far (bytes)" "$(stat -c %s "$work/box-beacon.wav" 2>/dev/null)"
  stop_station $f
}

# ---- the grabs

# The shim that makes every fsync of the station slow (tests/e2e/slow_fsync.c), unless SHIM names
# another build's.
shim="${SHIM:-$build/tests/e2e/libslow_fsync.so}"

# Tone onsets in a raw recording of the sink (s16le, 11025 samples/s, mono) from second FROM on,
# in Hell elements (4096 samples) from the first, to the half element.
onsets() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
samples = struct.unpack('<%dh' % (len(data) // 2), data[: len(data) // 2 * 2])
start = int(float(sys.argv[2]) * 11025)
step = 128
on, first, found = False, None, []
for k in range(start, len(samples) - step, step):
    loud = max(abs(s) for s in samples[k : k + step]) > 15000
    if loud and not on:
        first = k if first is None else first
        found.append(round((k - first) / 4096 * 2) / 2)
    on = loud
print('/'.join('%g' % f for f in found) if found else 'none')
PY
}

# A busy disk, each fsync 300 ms slow (SLOW=0: as fast as the disk), while the station grabs
# every 3 s: a minute of receiving recorded into store.dat, then a beacon "T" keyed into the
# sink. Not in the default run: it waits for whole minutes, about four of them. The same run on
# an earlier build (BUILD=...) and without the shim tells what the disk did to the air.
slow_disk_grabs() {
  local f=slow_disk_grabs
  local dir="$work/$f"
  mkdir -p "$dir/grabs"
  "$cli" send "TEST TEST TEST" "$work/heard.wav" --level -20 --noise -40 >/dev/null
  local first
  first=$(date -d '+40 sec' '+%s')
  first=$(((first / 60 + 1) * 60))
  printf 'recording-start = %s\nrecording-stop = %s\nbeacon-start = %s\nbeacon-text = T\n' \
    "$(date -d "@$first" '+%Y-%m-%d %H:%M')" "$(date -d "@$((first + 60))" '+%Y-%m-%d %H:%M')" \
    "$(date -d "@$((first + 120))" '+%Y-%m-%d %H:%M')" >"$dir/tarnwick.conf"
  parecord --device=radio.monitor --raw --format=s16le --rate=11025 --channels=1 "$dir/air.raw" &
  local recorder=$!
  started+=("$recorder")
  local heard_from
  heard_from=$(now_us)
  if [ "${SLOW:-1}" = 0 ]; then
    start_station $f "NOCALL NONE" --grab "$dir/grabs" --grab-every 0.05
  else
    LD_PRELOAD="$shim" start_station $f "NOCALL NONE" --grab "$dir/grabs" --grab-every 0.05
  fi
  while [ "$(date '+%s')" -lt $((first - 5)) ]; do sleep 0.2; done
  paplay --device=radio "$work/heard.wav" &
  local player=$!
  started+=("$player")
  while [ "$(date '+%s')" -lt $((first + 75)) ]; do sleep 0.5; done
  kill "$player" 2>/dev/null
  while [ "$(date '+%s')" -lt $((first + 200)) ]; do sleep 0.5; done
  stop_station $f
  kill -INT "$recorder" 2>/dev/null
  wait "$recorder" 2>/dev/null
  report $f "fsync" "$([ "${SLOW:-1}" = 0 ] && echo "as the disk" || echo "300 ms slower")"
  report $f "records in store.dat" "$(($(stat -c %s "$dir/store.dat" 2>/dev/null || echo 0) / 1024))"
  report $f "grabs saved" "$(find "$dir/grabs" -name '*Z-*hell.png' | wc -l)"
  local beacon_from=$(((first + 100) - heard_from / 1000000))
  report $f "the beacon's tone starts, in elements" "$(onsets "$dir/air.raw" "$beacon_from")"
}

# A disk that stalls: each fsync takes a minute, while the station grabs every 3 s for 40 s;
# then SIGTERM. What it holds meanwhile, what it says, and how long the way out takes.
stalled_disk_grabs() {
  local f=stalled_disk_grabs
  local dir="$work/$f"
  mkdir -p "$dir/grabs"
  TARNWICK_SLOW_FSYNC_MS=60000 LD_PRELOAD="$shim" start_station $f "NOCALL NONE" \
    --grab "$dir/grabs" --grab-every 0.05
  sleep 10
  report $f "resident after 10 s (kB)" "$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")"
  sleep 30
  report $f "resident after 40 s (kB)" "$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")"
  report $f "lines said of the grabs" "$(grep -c 'Cannot save the pictures' "$dir/err")"
  grep -m1 'Cannot save the pictures' "$dir/err" | cut -d' ' -f2- | while IFS= read -r line; do report $f "stderr" "$line"; done
  stop_station $f
  grep 'not all saved' "$dir/err" | cut -d' ' -f2- | while IFS= read -r line; do report $f "stderr at exit" "$line"; done
}

# The grab folder on a tmpfs of 200 kB, full after the first grab, then made larger.
full_grab_folder() {
  local f=full_grab_folder
  mkdir -p "$work/grabs-full"
  mount -t tmpfs -o size=200k tmpfs "$work/grabs-full" || { report $f "tmpfs" "cannot mount"; return; }
  start_station $f "NOCALL NONE" --grab "$work/grabs-full" --grab-every 0.05
  local t0 at
  t0=$(now_us)
  at=$(said_at "$work/$f/err" "Cannot save the pictures" "$t0" 30) &&
    report $f "first failure said" "$(grep -m1 'Cannot save the pictures' "$work/$f/err" | cut -d' ' -f2-)" ||
    report $f "failure" "never said"
  sleep 20
  report $f "failure lines in 20 s of full folder" "$(grep -c 'Cannot save the pictures' "$work/$f/err")"
  local t1
  t1=$(now_us)
  mount -o remount,size=20m "$work/grabs-full"
  at=$(said_at "$work/$f/err" "saved again" "$t1" 30) &&
    report $f "saved again, said after the room was made (ms)" "$(ms_between "$t1" "$at")" ||
    report $f "saved again" "never said"
  sleep 10
  report $f "lines said, failure/again" "$(grep -c 'Cannot save the pictures' "$work/$f/err")/$(grep -c 'saved again' "$work/$f/err")"
  grep 'saved again' "$work/$f/err" | cut -d' ' -f2- | while IFS= read -r line; do report $f "stderr" "$line"; done
  stop_station $f
  umount "$work/grabs-full"
}

# The wall clock stepped back 15 s, then back a day, then put right, while the station grabs
# every 3 s and keeps half a day of grabs.
clock_back_grabs() {
  local f=clock_back_grabs
  local dir="$work/$f"
  mkdir -p "$dir/grabs"
  echo "+0" >"$work/faketime-grabs"
  local lib
  lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
  LD_PRELOAD="$lib" FAKETIME_TIMESTAMP_FILE="$work/faketime-grabs" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 start_station $f "NOCALL NONE" --grab "$dir/grabs" \
    --grab-every 0.05 --grab-keep 0.5
  local t0
  t0=$(now_us)
  sleep 20
  echo "-15s" >"$work/faketime-grabs"
  sleep 15
  echo "-1d" >"$work/faketime-grabs"
  sleep 15
  echo "+0" >"$work/faketime-grabs"
  sleep 10
  local grabbed=$((($(now_us) - t0) / 3000000))
  stop_station $f
  report $f "grabs made (about)" "$grabbed and the one at exit"
  report $f "Hell pictures in the folder" "$(find "$dir/grabs" -name '*Z-*hell.png' | wc -l)"
  report $f "of them copies of a second (-N-)" "$(find "$dir/grabs" -name '*Z-[0-9]*-hell.png' | wc -l)"
  report $f "named a day back" "$(find "$dir/grabs" -name "$(date -d '-1 day' '+%Y%m%d')T*-hell.png" | wc -l)"
}

pulse_start
all=(sink_receive sink_transmit kill_transmit restart_receive server_after_station frozen_start
  port_loss first_start_box capture_fifo clipboard full_disk clock_step clock_behind frozen_exit
  full_grab_folder clock_back_grabs)
for fault in "${@:-${all[@]}}"; do
  "$fault"
done
