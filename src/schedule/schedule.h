#pragma once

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
// Times are readings of the local wall clock, compared field by field. A slot acts at the
// first poll at which the clock reads its time or later, and only once, since acting disarms
// it. So at a daylight-saving change a time the clock skips acts at the first poll after the
// jump, and a time the clock shows twice acts at its first showing. A start whose stop has
// also passed when it falls due is skipped with its stop, and said so.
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

  void OpenSlot(int slot, std::string_view title);
  bool AllDisarmed() const;
  void DropBeaconStop();
  void EndBeacon();
  void SkipWhenStopPassed(const LocalDateTime& now, bool& startArmed, const LocalDateTime& start,
                          bool& stopArmed, const LocalDateTime& stop, Component strip,
                          std::string_view event);
  // A repeating beacon's start moves on to its next repeat after `now`, unless that would be at
  // or after its stop time; false when the start is disarmed instead (a beacon sent once, or
  // the last of a series).
  bool ArmNextRepeat(const LocalDateTime& now);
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
};

}  // namespace tarnwick
