#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The station's running costs, measured side by side in one run on this machine:
#   - one analysis pass, against the same pass with its transform done by FFTW;
#   - the recording viewer's full render (waterfall, and the Hell picture of a band) of a
#     45-minute recording;
#   - `tarnwick-cli hell` of a 45-minute WAV file, before the PNG is written;
#   - a blink of the transmit box's caret at the end of a short and of a 1 MB text;
#   - the idle station receiving in real time on a virtual screen: its share of a core, its
#     wake-ups per second, over a minute, each thread's too, and its memory at the end; once
#     more with 1 MB pasted into its transmit box, when xclip and xdotool are installed
#     (LONG_TEXT=0 leaves that out).
# Uses the build in build/ (made by scripts/build.sh), or the one BUILD_DIR names (a tree of an
# older commit, to compare). The machine should be otherwise quiet;
# on a shared machine run it twice and compare.
#   SECONDS_MEASURED=60 scripts/performance-report.sh
# IDLE_ONLY=1 measures only the idle station, with the deep view off and on (and its
# yardstick, bench/redraw_floor);
# IDLE_ROUNDS=N measures them in turn N times (3 unless told) and gives the medians;
# STATION_OPTIONS passes options to it (--scale 1).
# The idle station is measured twice: on a WAV file, and, when PulseAudio is installed, on its
# default sound devices through a private sound server (SOUND_SERVER=0 leaves that out); and,
# when fldigi is installed, once more through the same server with fldigi receiving Slow Hell
# from it on the same screen (FLDIGI=0 leaves that out), fldigi's own figures beside.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
measured="${SECONDS_MEASURED:-60}"
settle="${SECONDS_SETTLE:-15}"

programs=(src/programs/tarnwick src/programs/tarnwick-cli)
[ "${IDLE_ONLY:-}" != "1" ] && programs+=(bench/receiver_bench bench/recording_bench)
for program in "${programs[@]}"; do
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
fldigi_pid=""
cleanup() {
  [ -n "$station_pid" ] && kill "$station_pid" 2>/dev/null || true
  [ -n "$fldigi_pid" ] && kill "$fldigi_pid" 2>/dev/null || true
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# csv_each PROGRAM [FILTER] ARGS...: the benchmarks of PROGRAM that FILTER matches (all when it
# is empty), each run on its own, their CSV one after another. Google Benchmark 1.7 refuses a
# CSV run in which a counter first appears after the header ("All counters must be present in
# each run"): run alone, every benchmark has a header of its own counters.
csv_each() {
  local program="$1" filter="$2" name
  shift 2
  "$program" --benchmark_list_tests ${filter:+"--benchmark_filter=$filter"} 2>/dev/null |
    while read -r name; do
      "$program" "--benchmark_filter=^${name}\$" --benchmark_format=csv "$@" 2>/dev/null
    done
}

# Median of the benchmarks' repetitions, as "name value unit" lines.
medians() {
  csv_each "$@" |
    awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1);
                            sub(/\/(iterations|repeats):.*/, "", $1);
                            printf "%s %.3g %s\n", $1, $4, $5 }'
}

if [ "${IDLE_ONLY:-}" != "1" ]; then
echo "== Analysis pass and batch Hell (receiver_bench, medians of 5)"
medians "$build/bench/receiver_bench" \
  'BM_RunFft|BM_FftwTransform|BM_AnalysisPass/|BM_AnalysisPassOnFftw|BM_HellOfFullRecordingWav' \
  | tee "$work/receiver.txt"
awk '$1 == "BM_AnalysisPass" { own = $2 } $1 == "BM_AnalysisPassOnFftw" { fftw = $2 }
     END { if (own && fftw) printf "pass against the FFTW pass: %.2f times\n", own / fftw }' \
  "$work/receiver.txt"

echo
echo "== Recording viewer, full render of 7294 records (recording_bench)"
csv_each "$build/bench/recording_bench" '' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true |
  awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1);
                          printf "%s %.3g %s\n", $1, $4, $5 }'

if [ -x "$build/bench/text_box_bench" ]; then
  echo
  echo "== A blink of the transmit box's caret at the end of 64, 64 K and 1 M characters (text_box_bench, medians of 5)"
  (export QT_QPA_PLATFORM=offscreen
   csv_each "$build/bench/text_box_bench" '' --benchmark_repetitions=5 \
     --benchmark_report_aggregates_only=true) |
    awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1);
                            printf "%s %.3g %s\n", $1, $4, $5 }'
fi

echo
fi

# Five characters of weak Hell in noise: about three minutes of audio, more than is measured.
"$build/src/programs/tarnwick-cli" send "CQ DE" "$work/signal.wav" --level -40 --noise -30 >/dev/null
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
  local pid="${1:-$station_pid}" cpu=0 main all=0
  for task in /proc/"$pid"/task/*; do
    cpu=$((cpu + $(awk '{ print $1 }' "$task/schedstat")))
    all=$((all + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")))
  done
  main=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status")
  echo "$cpu $main $all $(date +%s.%N)"
}
# CPU time and wake-ups of each thread, with its name.
threads() {
  for task in /proc/"$station_pid"/task/*; do
    echo "$(basename "$task") $(awk '{ print $1 }' "$task/schedstat") \
$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status") $(tr ' ' _ <"$task/comm")"
  done | sort
}

# figures CPU0 CPU1 MAIN0 MAIN1 ALL0 ALL1 T0 T1: a program's share of a core and wake-ups.
figures() {
  awk -v c="$(($2 - $1))" -v m="$(($4 - $3))" -v a="$(($6 - $5))" -v t0="$7" -v t1="$8" 'BEGIN {
      s = t1 - t0; blocks = 11025 / 4096
      printf "CPU: %.3f %% of a core\n", 100 * c / 1e9 / s
      printf "wake-ups per second: main thread %.1f (%.1f beyond the %.2f blocks), all threads %.1f\n",
             m / s, m / s - blocks, blocks, a / s
    }'
}

# The program's memory as a user's tools show it: resident, and its proportional share (the
# libraries it shares with other programs counted in part).
memory() {
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 }
       END { printf "memory: %.1f MB resident, %.1f MB proportional\n", r / 1024, p / 1024 }' \
    "/proc/$station_pid/smaps_rollup"
}

# measure PROGRAM ARGS...: the program started on the virtual screen, its figures printed; with
# beside_pid set, that program's figures over the same minute too; with prepare set, that
# function run once the program has settled, before the measured time.
measure() {
  DISPLAY=":$(cat "$work/display")" "$@" 2>"$work/station.err" &
  station_pid=$!
  sleep "$settle"
  kill -0 "$station_pid" 2>/dev/null || { cat "$work/station.err" >&2; exit 1; }
  [ -n "${prepare:-}" ] && "$prepare"
  threads >"$work/threads0"
  [ -n "${beside_pid:-}" ] && read -r bcpu0 bmain0 ball0 bt0 <<<"$(sample "$beside_pid")"
  read -r cpu0 main0 all0 t0 <<<"$(sample)"
  sleep "$measured"
  read -r cpu1 main1 all1 t1 <<<"$(sample)"
  [ -n "${beside_pid:-}" ] && read -r bcpu1 bmain1 ball1 bt1 <<<"$(sample "$beside_pid")"
  threads >"$work/threads1"
  figures "$cpu0" "$cpu1" "$main0" "$main1" "$all0" "$all1" "$t0" "$t1" | tee "$work/last.txt"
  memory
  join "$work/threads0" "$work/threads1" |
    awk -v s="$measured" -v main="$station_pid" '
      $5 - $2 > 1e6 { printf "  thread %s%s: %.3f %% of a core, %.1f wake-ups a second\n",
                      $4, ($1 == main ? " (main)" : ""), 100 * ($5 - $2) / 1e9 / s, ($6 - $3) / s }'
  if [ -n "${beside_pid:-}" ]; then
    echo "  beside it, over the same time: $beside_name"
    figures "$bcpu0" "$bcpu1" "$bmain0" "$bmain1" "$ball0" "$ball1" "$bt0" "$bt1" | sed 's/^/    /'
  fi
  kill "$station_pid" 2>/dev/null || true
  wait "$station_pid" 2>/dev/null || true
  station_pid=""
}

# The share of a core of the last measure, from its first line, and its wake-ups a second of all
# threads, from its second.
last_cpu() { awk '/^CPU:/ { print $2 }' "$work/last.txt"; }
last_wakes() { awk '/^wake-ups/ { print $NF }' "$work/last.txt"; }

# rpc PORT METHOD [STRING]: one XML-RPC call to fldigi, with bash alone (no client installed).
rpc() {
  local body="<?xml version=\"1.0\"?><methodCall><methodName>$2</methodName><params>"
  [ -n "${3:-}" ] && body+="<param><value><string>$3</string></value></param>"
  body+="</params></methodCall>"
  exec 5<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf 'POST /RPC2 HTTP/1.0\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n%s' \
    "${#body}" "$body" >&5
  timeout 5 cat <&5 | sed -n 's:.*<value>\(<string>\)\{0,1\}\([^<]*\).*:\2:p' | tail -1
  exec 5<&-
}

# The idle station and its yardstick in turn, IDLE_ROUNDS times: the yardstick is the least any
# Qt Widgets program costs here for the same wake-ups and the smallest of the same redraws
# (bench/redraw_floor.cpp). Taken in turn on the same X server, a shared machine's drift falls
# on both; the medians and the median of the rounds' ratios are what to quote.
rounds="${IDLE_ROUNDS:-3}"
station=("$build/src/programs/tarnwick" --folder "$work" ${STATION_OPTIONS:-})
floor="$build/bench/redraw_floor"
station_cpus=()
floor_cpus=()
station_wakes=()
floor_wakes=()
deep_cpus=()
for round in $(seq "$rounds"); do
  echo "== Idle station receiving a WAV file in real time under Xvfb (${measured} s after ${settle} s), round $round of $rounds"
  measure "${station[@]}" --capture-wav "$work/signal.wav" --playback-wav "$work/out.wav"
  station_cpus+=("$(last_cpu)")
  station_wakes+=("$(last_wakes)")
  # The same with the deep view shown in the Hell display's place (View, "Deep View", kept in
  # the folder's tarnwick.conf): its analysis of every block and its picture's redraws, beside
  # the plain station (DEEP_VIEW=0 leaves that out).
  if [ "${DEEP_VIEW:-1}" != "0" ]; then
    echo "deep-view = on" >"$work/tarnwick.conf"
    echo
    echo "== The same with the deep view shown (${measured} s after ${settle} s), round $round of $rounds"
    measure "${station[@]}" --capture-wav "$work/signal.wav" --playback-wav "$work/out.wav"
    rm -f "$work/tarnwick.conf"
    deep_cpus+=("$(last_cpu)")
  fi
  if [ -x "$floor" ]; then
    echo
    echo "== Yardstick: a bare Qt Widgets program redrawing a strip the size of the station's once a block, round $round of $rounds"
    measure "$floor"
    floor_cpus+=("$(last_cpu)")
    floor_wakes+=("$(last_wakes)")
  fi
  echo
done

# median VALUE...: the middle one, or the mean of the middle two.
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.3g", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# span VALUE...: the smallest and the largest, "min-max".
span() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { a = $1 } { b = $1 } END { printf "%.3g-%.3g", a, b }'; }
echo "== Idle, medians of $rounds rounds (their range)"
echo "the station: $(median "${station_cpus[@]}") % of a core ($(span "${station_cpus[@]}")), $(median "${station_wakes[@]}") wake-ups a second, all threads"
if [ "${#deep_cpus[@]}" -gt 0 ]; then
  deep_ratios=()
  for i in "${!station_cpus[@]}"; do
    deep_ratios+=("$(awk -v a="${deep_cpus[$i]}" -v b="${station_cpus[$i]}" 'BEGIN { if (b > 0) printf "%.4f", a / b }')")
  done
  echo "the station with the deep view shown: $(median "${deep_cpus[@]}") % of a core ($(span "${deep_cpus[@]}"))"
  echo "deep view on against off: $(median "${deep_ratios[@]}") times ($(span "${deep_ratios[@]}"))"
fi
if [ "${#floor_cpus[@]}" -gt 0 ]; then
  ratios=()
  for i in "${!station_cpus[@]}"; do
    ratios+=("$(awk -v a="${station_cpus[$i]}" -v b="${floor_cpus[$i]}" 'BEGIN { if (b > 0) printf "%.4f", a / b }')")
  done
  echo "the yardstick: $(median "${floor_cpus[@]}") % of a core ($(span "${floor_cpus[@]}")), $(median "${floor_wakes[@]}") wake-ups a second, all threads"
  echo "the station against the yardstick: $(median "${ratios[@]}") times ($(span "${ratios[@]}"))"
fi

# The same with a megabyte of text (one paragraph, as a paste of a long file gives it) in the
# transmit box, pasted as the operator pastes: its idle cost must not grow with the text.
if command -v xclip >/dev/null && command -v xdotool >/dev/null && [ "${LONG_TEXT:-1}" != "0" ]; then
  paste_long_text() {
    # (yes ends on the closed pipe, which is no failure here.)
    yes "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG" | tr '\n' ' ' | head -c 1048576 \
      >"$work/long.txt" || true
    DISPLAY=":$(cat "$work/display")" xclip -selection clipboard <"$work/long.txt" 2>/dev/null
    # The transmit box of the window the station has maximised on the bare 1280 x 800 screen.
    DISPLAY=":$(cat "$work/display")" xdotool mousemove 600 700 click 1 key ctrl+v
    sleep "$settle"
  }
  echo
  echo "== The same with 1 MB pasted into the transmit box (${measured} s after ${settle} s)"
  prepare=paste_long_text measure "${station[@]}" --capture-wav "$work/signal.wav" \
    --playback-wav "$work/out.wav"
fi

if [ -x "$floor" ]; then
  echo
  echo "== Yardstick: the same program's hand-overs alone, nothing redrawn"
  measure "$floor" --no-redraw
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
    alone="$(last_cpu)"
    if command -v fldigi >/dev/null && [ "${FLDIGI:-1}" != "0" ]; then
      # fldigi on the same screen and server, receiving Slow Hell from the same source: its own
      # configuration (PulseAudio as its sound), and ports of its own for XML-RPC and ARQ.
      mkdir -p "$work/fldigi"
      printf '<?xml version="1.0" encoding="UTF-8"?>\n<FLDIGI_DEFS>\n<MYCALL>NOCALL</MYCALL>\n<AUDIOIO>2</AUDIOIO>\n</FLDIGI_DEFS>\n' \
        >"$work/fldigi/fldigi_def.xml"
      port=$((20000 + $$ % 20000))
      DISPLAY=":$(cat "$work/display")" fldigi --config-dir "$work/fldigi" --home-dir "$work/fldigi" \
        --xmlrpc-server-port "$port" --arq-server-port "$((port + 1))" >"$work/fldigi.log" 2>&1 &
      fldigi_pid=$!
      mode=""
      for _ in $(seq 100); do
        rpc "$port" modem.set_by_name SLOWHELL >/dev/null 2>&1 && mode="$(rpc "$port" modem.get_name)"
        [ "$mode" = "SLOWHELL" ] && break
        sleep 0.2
      done
      echo
      echo "== The same station through the same server with fldigi receiving $mode from it (${measured} s after ${settle} s)"
      beside_pid="$fldigi_pid" beside_name="fldigi, all threads" measure "${station[@]}"
      awk -v a="$alone" -v b="$(last_cpu)" \
        'BEGIN { if (a > 0) printf "the station beside fldigi against alone: %.2f times\n", b / a }'
      kill "$fldigi_pid" 2>/dev/null || true
      wait "$fldigi_pid" 2>/dev/null || true
      fldigi_pid=""
    fi
    kill "$player_pid" 2>/dev/null || true
  else
    echo "performance-report: the sound server did not start; see $work/pulse/log" >&2
  fi
  kill "$pulse_pid" 2>/dev/null || true
  wait "$pulse_pid" 2>/dev/null || true
  pulse_pid=""
fi
