// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/clock_watch.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace tarnwick {

namespace {

// Turns a reading of the system clock's synchronisation into a verdict with a long and a short
// wording, and reports it when the verdict changes. Begin makes the first check and reports
// whatever it finds; Tick does nothing until then, and afterwards reads the source on every
// kCheckTicks-th call. Check sends the long line to the controls and the whole Word to the
// watcher, so a watcher has to be set before Begin to get the first one.
constexpr std::string_view kDependants =
    "the pictures' time stamps and the schedule's times (a beacon's among them)";

// The pieces one after the other. (Strings added with + here set GCC 12 warning of a copy out
// of bounds that is not there.)
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string Seconds(double seconds) {
  char text[32];
  // Below ten seconds milliseconds are kept: 0.0421 gives "0.042 s", while 12.6 gives "13 s".
  std::snprintf(text, sizeof text, seconds < 10.0 ? "%.3f s" : "%.0f s", seconds);
  return text;
}

}  // namespace

// The order matters: the error bound is compared only when the reading succeeded and claims
// synchronisation. A bound of exactly 1.0 s still passes.
ClockWatch::Verdict ClockWatch::VerdictOf(const ClockSyncReading& reading) {
  if (!reading.read) return Verdict::Unknown;
  if (!reading.synchronised) return Verdict::NotSynchronised;
  if (reading.maxErrorSeconds > kMaxErrorSeconds) return Verdict::ErrorTooLarge;
  return Verdict::Synchronised;
}

ClockWatch::Word ClockWatch::WordOf(const ClockSyncReading& reading) {
  Word word;
  word.verdict = VerdictOf(reading);
  switch (word.verdict) {
    case Verdict::Synchronised:
      word.line = Joined({"The system clock is synchronised (its error at most ",
                          Seconds(reading.maxErrorSeconds), ")"});
      word.note = "Clock synchronised";
      break;
    case Verdict::NotSynchronised:
      word.line = Joined({"The system clock is not synchronised: ", kDependants,
                          " may be wrong. Start a time service (systemd-timesyncd, chrony) and "
                          "let it reach a time server"});
      word.note = "Clock not synchronised";
      break;
    case Verdict::ErrorTooLarge:
      word.line = Joined({"The system clock may be off by up to ", Seconds(reading.maxErrorSeconds),
                          ": ", kDependants, " may be off by as much"});
      word.note = Joined({"Clock may be off by ", Seconds(reading.maxErrorSeconds)});
      break;
    case Verdict::Unknown:
      word.line =
          Joined({"Whether the system clock is synchronised cannot be told: ", reading.error});
      word.note = "Clock not checked";
      break;
  }
  return word;
}

void ClockWatch::Begin() {
  ticks_ = 0;
  Check(true);
}

void ClockWatch::Tick() {
  // The count stays put until Begin has run, as begun_ is tested first; then calls 1 to 19 return
  // here and the 20th checks.
  if (!begun_ || ++ticks_ < kCheckTicks) return;
  ticks_ = 0;
  Check(false);
}

void ClockWatch::Check(bool always) {
  const Word word = WordOf(source_.Read());
  // A bound that grows while the verdict stands is no news: said again only when it changes.
  if (!always && begun_ && word.verdict == last_) return;
  begun_ = true;
  last_ = word.verdict;
  controls_.Report(word.line);
  if (watcher_) watcher_(word);
}

}  // namespace tarnwick
