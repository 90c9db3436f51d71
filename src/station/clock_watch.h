// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "base/clock_sync.h"
#include "controls/controls.h"

namespace tarnwick {

// Whether the system clock can be trusted with what the station stamps by it: the times of
// the grabbed pictures and of the page, and the schedule's starts and stops (a beacon's among
// them). Its word is said once at start-up and again whenever it changes: on stderr, and to
// the watcher, which shows it in the window and on the page.
class ClockWatch {
 public:
  enum class Verdict { Synchronised, NotSynchronised, ErrorTooLarge, Unknown };
  // An error bound larger than this is not good enough for a picture's minute or a beacon's.
  static constexpr double kMaxErrorSeconds = 1.0;
  // Checked every so many looks of the device supervision (DeviceSupervisor::kTickMs each):
  // ten seconds, the schedule's own step.
  static constexpr int kCheckTicks = 20;

  struct Word {
    Verdict verdict = Verdict::Unknown;
    std::string line;  // for the log: the whole story
    std::string note;  // for the window and the page: a few words
  };
  static Verdict VerdictOf(const ClockSyncReading& reading);
  static Word WordOf(const ClockSyncReading& reading);

  ClockWatch(ClockSyncSource& source, Controls& controls) : source_(source), controls_(controls) {}
  void Watch(std::function<void(const Word&)> watcher) { watcher_ = std::move(watcher); }

  // The first look: said whatever it finds.
  void Begin();
  // One look of the supervision; the clock is read every kCheckTicks of them.
  void Tick();

 private:
  void Check(bool always);

  ClockSyncSource& source_;
  Controls& controls_;
  std::function<void(const Word&)> watcher_;
  bool begun_ = false;
  Verdict last_ = Verdict::Unknown;
  int ticks_ = 0;
};

}  // namespace tarnwick
