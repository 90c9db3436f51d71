// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/date_time_format.h"
#include "controls/controls.h"
#include "state/station_state.h"

namespace tarnwick {

// The most characters a beacon's text holds, as typed and as kept in the settings file.
inline constexpr std::size_t kBeaconTextLength = 99;

// What the schedule sets going when a slot falls due; the station wires each to its
// subsystem.
struct ScheduleActions {
  std::function<void()> startRecording;
  std::function<void()> stopRecording;
  std::function<void()> txOn;
  std::function<void()> startIdent;
};

// The four timed slots (recording start and stop, beacon start and stop), their date/time
// panel `Panel5`, the status strip `Panel6`, the beacon text panel `Panel7` and the poll that
// sets them off. Every operation runs on the window's thread.
//
// A beacon given a repeat ("again every N minutes" on `Panel7`) goes out at its start time and
// again every N minutes after it, each time its text, its ident and Tx OFF, up to its stop
// time: the start slot moves on to the next repeat each time it acts, and the strip shows it.
//
// Times are entered, shown and kept as readings of the local clock, and each stands for the
// moment the clock reads it: a slot acts at the first poll at or after that moment, and only
// once, since acting disarms it. A time the clock shows twice (the hour repeated when summer
// time ends) is taken at its next showing, the one the operator is about to see: at its first
// showing when set before it, at its second when set after the first has gone by. A time the
// clock skips (summer time beginning) acts when the clock jumps over it. A repeating beacon's
// repeats follow the time that passes, so the repeated hour has its repeats like any other.
//
// A start acts on time or not at all: one found more than a minute after its moment (the clock
// put right by hours, the station held up, the recording view left open over it) is dropped
// and said so, in the strip and in the log, and a series goes on at its next repeat. A start
// whose stop has also passed when it falls due is skipped with its stop, and said so.
class Schedule {
 public:
  Schedule(StationState& state, Controls& controls, const Clock& clock,
           const DateTimeFormat& format);

  void SetActions(ScheduleActions actions) { actions_ = std::move(actions); }

  // The menus "Recording" and "Beaconing".
  void SetUpRecording1Click();
  void SetUpRecordingStopTime1Click();
  void SetUPBeaconStartTime1Click();
  void SetUpBeaconStopTime1Click();

  // The date/time panel.
  void ShowDatePanel();
  void HideDatePanel();
  void BitBtn4Click();  // OK
  void BitBtn3Click();  // Cancel

  // The beacon text panel.
  void BitBtn5Click();  // OK

  // The poll, every 10 s while `Timer4` runs.
  void Timer4Timer();

  // Keeps the armed slots, the beacon's text and its repeat in the station's settings file
  // (schedule_settings.cpp), so that they outlive a power cut or an update. `note` tells the
  // operator, one line each, of a slot dropped at start-up. Without this nothing is kept.
  void KeepSlotsIn(std::filesystem::path settingsFile, std::function<void(std::string_view)> note);
  // Start-up: the slots kept in the settings file are armed again and shown in the strip as
  // when they were set. A slot whose time passed while the station was down is dropped with a
  // note, never acted late; a repeating beacon whose start passed goes on at its next repeat.
  void RestoreSlots();
  // Writes the slots into the settings file when they differ from what was last written; the
  // file's other settings and comments stay as they are.
  void SaveSlots();

 private:
  using SlotSettings = std::vector<std::pair<std::string_view, std::optional<std::string>>>;

  // The slots by their `ScheduleSlot` numbers.
  static constexpr int kRecordStart = 1;
  static constexpr int kRecordStop = 2;
  static constexpr int kBeaconStart = 3;
  static constexpr int kBeaconStop = 4;
  LocalDateTime& TimeOf(int slot);
  bool& ArmedOf(int slot);
  // The moment a slot's time stands for: the one it was set for, while its time reads the same;
  // a time put in from elsewhere stands for its first showing. The zero time stands for a
  // moment before any other.
  Moment MomentOf(int slot);
  void SetSlotTime(int slot, const LocalDateTime& reading, Moment at);

  void OpenSlot(int slot, std::string_view title);
  bool AllDisarmed() const;
  void DropRecordingStop();
  void DropBeaconStop();
  void EndBeacon();
  void SkipWhenStopPassed(Moment nowAt, const LocalDateTime& now, int startSlot, Component strip,
                          std::string_view event);
  // A start found more than a minute after its moment.
  bool IsLate(int startSlot, Moment nowAt);
  void SayDroppedLate(std::string_view event, const LocalDateTime& due, const LocalDateTime& now,
                      bool stopGoesWithIt);
  // A repeating beacon's start moves on to its next repeat after `nowAt`, unless that would be
  // at or after its stop time; false when the start is disarmed instead (a beacon sent once, or
  // the last of a series).
  bool ArmNextRepeat(Moment nowAt);
  // The text the strip shows for a set time: "18:30 Wed Dec 16 2026".
  std::string StripText(const LocalDateTime& at) const;
  // " every 10 min" after a repeating beacon's start in the strip; empty for a single one.
  std::string RepeatText() const;
  void ShowInStrip(Component box, std::string_view text);
  // Adds to what a box of the strip shows, after all of it, wherever its caret was left.
  void AppendToStrip(Component box, std::string_view text);
  void ShowFromItsStart(Component box);
  SlotSettings CurrentSlotSettings() const;
  void Note(const std::string& text) const;

  StationState& state_;
  Controls& controls_;
  const Clock& clock_;
  const DateTimeFormat& format_;
  ScheduleActions actions_;
  std::filesystem::path settingsFile_;
  std::function<void(std::string_view)> note_;
  SlotSettings saved_;  // what the settings file holds of the slots, as last read or written
  bool saveFailureTold_ = false;
  struct SlotMoment {
    LocalDateTime reading;
    Moment at{};
    bool known = false;
  };
  std::array<SlotMoment, 4> moments_{};  // slots 1 to 4
};

}  // namespace tarnwick
