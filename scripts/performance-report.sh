#!/usr/bin/env bash
# The station's running costs, measured side by side in one run on this machine:
#   - one analysis pass, against the same pass with its transform done by FFTW;
#   - the recording viewer's full render (waterfall, and the Hell picture of a band) of a
#     45-minute recording;
#   - `tarnwick-cli hell` of a 45-minute WAV file, before the PNG is written;
#   - the idle station receiving in real time on a virtual screen: its share of a core and its
#     wake-ups per second, over a minute, each thread's too.
# Uses the build in build/ (made by scripts/build.sh). The machine should be otherwise quiet;
# on a shared machine run it twice and compare.
#   SECONDS_MEASURED=60 scripts/performance-report.sh
# IDLE_ONLY=1 measures only the idle station (and its yardstick, bench/redraw_floor);
# STATION_OPTIONS passes options to it (--scale 1).
# The idle station is measured twice: on a WAV file, and, when PulseAudio is installed, on its
# default sound devices through a private sound server (SOUND_SERVER=0 leaves that out).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
measured="${SECONDS_MEASURED:-60}"
settle="${SECONDS_SETTLE:-15}"

for program in bench/receiver_bench bench/recording_bench src/app/tarnwick src/app/tarnwick-cli; do
  if [ ! -x "$build/$program" ]; then
    echo "performance-report: $build/$program is missing; build first (scripts/build.sh)" >&2
    exit 1
  fi
done
command -v Xvfb >/dev/null || { echo "performance-report: Xvfb is not installed" >&2; exit 1; }

work="$(mktemp -d)"
xvfb_pid=""
station_pid=""
pulse_pid=""
cleanup() {
  [ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null || true
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Median of the benchmarks' repetitions, as "name value unit" lines.
medians() {
  "$@" --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1);
                            sub(/\/.*/, "", $1); printf "%s %.3g %s\n", $1, $4, $5 }'
}

if [ "${IDLE_ONLY:-}" != "1" ]; then
echo "== Analysis pass and batch Hell (receiver_bench, medians of 5)"
medians "$build/bench/receiver_bench" \
  --benchmark_filter='BM_RunFft|BM_FftwTransform|BM_AnalysisPass/|BM_AnalysisPassOnFftw|BM_HellOfFullRecordingWav' \
  | tee "$work/receiver.txt"
awk '$1 == "BM_AnalysisPass" { own = $2 } $1 == "BM_AnalysisPassOnFftw" { fftw = $2 }
     END { if (own && fftw) printf "pass against the FFTW pass: %.2f times\n", own / fftw }' \
  "$work/receiver.txt"

echo
echo "== Recording viewer, full render of 7294 records (recording_bench)"
"$build/bench/recording_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1);
                          printf "%s %.3g %s\n", $1, $4, $5 }'

echo
fi

# Five characters of weak Hell in noise: about three minutes of audio, more than is measured.
"$build/src/app/tarnwick-cli" send "CQ DE" "$work/signal.wav" --level -40 --noise -30 >/dev/null
echo "NOCALL NONE" >"$work/QUAMBIX.INI"
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "performance-report: Xvfb did not start" >&2; exit 1; }

# CPU time of the process (all threads) in nanoseconds, from the scheduler's own account (the
# clock-tick figures of /proc/PID/stat charge whole ticks, too coarse for a sleeping program),
# and voluntary context switches (a thread going to sleep, i.e. one wake-up each) of the main
# thread and of all threads.
sample() {
  local cpu=0 main all=0
  for task in /proc/"$station_pid"/task/*; do
    cpu=$((cpu + $(awk '{ print $1 }' "$task/schedstat")))
    all=$((all + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")))
  done
  main=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$station_pid/status")
  echo "$cpu $main $all $(date +%s.%N)"
}
# CPU time and wake-ups of each thread, with its name.
threads() {
  for task in /proc/"$station_pid"/task/*; do
    echo "$(basename "$task") $(awk '{ print $1 }' "$task/schedstat") \
$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status") $(tr ' ' _ <"$task/comm")"
  done | sort
}

# measure PROGRAM ARGS...: the program started on the virtual screen, its figures printed.
measure() {
  DISPLAY=":$(cat "$work/display")" "$@" 2>"$work/station.err" &
  station_pid=$!
  sleep "$settle"
  kill -0 "$station_pid" 2>/dev/null || { cat "$work/station.err" >&2; exit 1; }
  threads >"$work/threads0"
  read -r cpu0 main0 all0 t0 <<<"$(sample)"
  sleep "$measured"
  read -r cpu1 main1 all1 t1 <<<"$(sample)"
  threads >"$work/threads1"
  awk -v c="$((cpu1 - cpu0))" -v m="$((main1 - main0))" -v a="$((all1 - all0))" \
    -v t0="$t0" -v t1="$t1" 'BEGIN {
      s = t1 - t0; blocks = 11025 / 4096
      printf "CPU: %.3f %% of a core\n", 100 * c / 1e9 / s
      printf "wake-ups per second: main thread %.1f (%.1f beyond the %.2f blocks), all threads %.1f\n",
             m / s, m / s - blocks, blocks, a / s
    }'
  join "$work/threads0" "$work/threads1" |
    awk -v s="$measured" -v main="$station_pid" '
      $5 - $2 > 1e6 { printf "  thread %s%s: %.3f %% of a core, %.1f wake-ups a second\n",
                      $4, ($1 == main ? " (main)" : ""), 100 * ($5 - $2) / 1e9 / s, ($6 - $3) / s }'
  kill "$station_pid" 2>/dev/null || true
  wait "$station_pid" 2>/dev/null || true
  station_pid=""
}

echo "== Idle station receiving a WAV file in real time under Xvfb (${measured} s after ${settle} s)"
station=("$build/src/app/tarnwick" --folder "$work" ${STATION_OPTIONS:-})
measure "${station[@]}" --capture-wav "$work/signal.wav" --playback-wav "$work/out.wav"

# The yardstick: the least any Qt Widgets program costs here for the same wake-ups and the
# smallest of the same redraws (bench/redraw_floor.cpp), and for the wake-ups alone.
if [ -x "$build/bench/redraw_floor" ]; then
  echo
  echo "== Yardstick: a bare Qt Widgets program redrawing a strip the size of the station's once a block"
  measure "$build/bench/redraw_floor"
  echo "== Yardstick: the same program's hand-overs alone, nothing redrawn"
  measure "$build/bench/redraw_floor" --no-redraw
fi

# The same through a sound server of our own, as on a desktop: the station on its default
# devices (ALSA's default, which the pulse plugin hands to the server), the signal played into
# the server's null sink at the station's own rate.
if command -v pulseaudio >/dev/null && command -v paplay >/dev/null &&
   [ "${SOUND_SERVER:-1}" != "0" ]; then
  echo
  echo "== Idle station receiving through a sound server under Xvfb (${measured} s after ${settle} s)"
  mkdir -p "$work/pulse/home" "$work/pulse/runtime"
  chmod 700 "$work/pulse/runtime"
  export HOME="$work/pulse/home" XDG_RUNTIME_DIR="$work/pulse/runtime"
  export XDG_CONFIG_HOME="$work/pulse/home" XDG_STATE_HOME="$work/pulse/home"
  export PULSE_SERVER="unix:$work/pulse/runtime/pulse/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-target=file:"$work/pulse/log" \
    "--load=module-native-protocol-unix auth-anonymous=1" \
    "--load=module-null-sink sink_name=radio format=s16le rate=11025 channels=1" \
    >/dev/null 2>&1 &
  pulse_pid=$!
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  if pactl set-default-sink radio >/dev/null 2>&1 &&
     pactl set-default-source radio.monitor >/dev/null 2>&1; then
    paplay --device=radio "$work/signal.wav" &
    player_pid=$!
    measure "${station[@]}"
    kill "$player_pid" 2>/dev/null || true
  else
    echo "performance-report: the sound server did not start; see $work/pulse/log" >&2
  fi
  kill "$pulse_pid" 2>/dev/null || true
  wait "$pulse_pid" 2>/dev/null || true
  pulse_pid=""
fi
