// SPDX-License-Identifier: GPL-3.0-or-later
// The armed slots kept across restarts, in the station's settings file beside QUAMBIX.INI:
//
//   recording-start = 2026-12-16 18:30
//   recording-stop = 2026-12-16 20:00
//   beacon-start = 2026-12-16 19:00
//   beacon-stop = 2026-12-17 07:00
//   beacon-every = 10
//   beacon-text = CQ DE G4ABC
//
// Times are readings of the local wall clock as they were entered. Only these keys are read and
// written here; every other line of the file (the sound devices, the rig, the operator's
// comments) stays as it stands.
#include <cctype>

#include "base/settings_file.h"
#include "base/shown_value.h"
#include "schedule/date_entry.h"
#include "schedule/schedule.h"

namespace tarnwick {

namespace {

constexpr std::string_view kRecordStartKey = "recording-start";
constexpr std::string_view kRecordStopKey = "recording-stop";
constexpr std::string_view kBeaconStartKey = "beacon-start";
constexpr std::string_view kBeaconStopKey = "beacon-stop";
constexpr std::string_view kBeaconEveryKey = "beacon-every";
constexpr std::string_view kBeaconTextKey = "beacon-text";

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

void Schedule::KeepSlotsIn(std::filesystem::path settingsFile,
                           std::function<void(std::string_view)> note) {
  settingsFile_ = std::move(settingsFile);
  note_ = std::move(note);
}

void Schedule::Note(const std::string& text) const {
  if (note_) note_(text);
}

Schedule::SlotSettings Schedule::CurrentSlotSettings() const {
  const StationState& s = state_;
  const auto time = [](bool armed, const LocalDateTime& at) -> std::optional<std::string> {
    if (!armed) return std::nullopt;
    return SettingTimeText(at);
  };
  return {
      {kRecordStartKey, time(s.RecordStartArmed, s.RecordStartTime)},
      {kRecordStopKey, time(s.RecordStopArmed, s.RecordStopTime)},
      {kBeaconStartKey, time(s.BeaconStartArmed, s.BeaconStartTime)},
      {kBeaconStopKey, time(s.BeaconStopArmed, s.BeaconStopTime)},
      {kBeaconEveryKey, s.BeaconEveryMinutes > 0
                            ? std::optional<std::string>(std::to_string(s.BeaconEveryMinutes))
                            : std::nullopt},
      // The text is kept until replaced, like the beacon's text in the station.
      {kBeaconTextKey, s.BeaconText.empty() ? std::nullopt : std::optional(s.BeaconText)},
  };
}

void Schedule::SaveSlots() {
  if (settingsFile_.empty()) return;
  SlotSettings wanted = CurrentSlotSettings();
  if (wanted == saved_) return;
  // The file is read again each time: another part of the station may have changed its own
  // settings in it since, and those are not ours to put back.
  SettingsFile settings;
  std::string error;
  bool written = ReadSettingsFile(settingsFile_, settings, error);
  if (written) {
    for (const auto& [key, value] : wanted) {
      if (value) {
        settings.Set(key, *value);
      } else {
        settings.Remove(key);
      }
    }
    written = WriteSettingsFile(settingsFile_, settings, error);
  }
  if (!written) {
    // Said once, not at every poll: the slots still act in this run, they only would not
    // outlive it. Told again after a save has worked in between.
    if (!saveFailureTold_) {
      controls_.MessageBox(kStationTitle, "Cannot keep the schedule for the next start: " + error);
    }
    saveFailureTold_ = true;
    return;
  }
  saveFailureTold_ = false;
  saved_ = std::move(wanted);
}

void Schedule::RestoreSlots() {
  using C = Component;
  if (settingsFile_.empty()) return;
  SettingsFile settings;
  std::string error;
  if (!ReadSettingsFile(settingsFile_, settings, error)) {
    Note("the schedule is not restored: " + error);
    // Nothing is written over a file that could not be read.
    saved_ = CurrentSlotSettings();
    return;
  }
  StationState& s = state_;
  for (const auto& [key, value] : CurrentSlotSettings())
    saved_.emplace_back(key, settings.Get(key));

  if (const auto text = settings.Get(kBeaconTextKey)) {
    s.BeaconText = UpperCase(text->substr(0, kBeaconTextLength));
  }
  if (const auto every = settings.Get(kBeaconEveryKey)) {
    int minutes = 0;
    if (ReadRepeatMinutes(*every, minutes) && !every->empty()) {
      s.BeaconEveryMinutes = minutes;
    } else {
      Note(std::string(kBeaconEveryKey) + " = " + ShownValue(*every) +
           " is not a number of minutes; the beacon goes out once");
    }
  }
  // One slot's time from the file; a value that is no date and time is dropped, with a note.
  const auto read = [&](std::string_view key) -> std::optional<LocalDateTime> {
    const auto text = settings.Get(key);
    if (!text) return std::nullopt;
    LocalDateTime at;
    if (ReadSettingTime(*text, at)) return at;
    Note(std::string(key) + " = " + ShownValue(*text) +
         " is not a date and time (YYYY-MM-DD HH:MM); dropped");
    return std::nullopt;
  };
  const auto passed = [&](std::string_view key, const LocalDateTime& at) {
    Note("the " + std::string(key) + " set for " + SettingTimeText(at) +
         " passed while the station was down; dropped");
  };
  const auto notAfterStart = [&](std::string_view key, const LocalDateTime& at) {
    Note("the " + std::string(key) + " set for " + SettingTimeText(at) +
         " is not after its start; dropped");
  };
  const Moment nowAt = clock_.UtcNow();

  if (const auto start = read(kRecordStartKey)) {
    if (const auto at = NextMomentReading(clock_, *start, nowAt)) {
      SetSlotTime(kRecordStart, *start, *at);
      s.RecordStartArmed = true;
    } else {
      passed(kRecordStartKey, *start);
    }
  }
  if (const auto stop = read(kRecordStopKey)) {
    // A recording does not outlive the station, so a stop whose start has gone has nothing
    // to end.
    if (!s.RecordStartArmed) {
      Note("the " + std::string(kRecordStopKey) + " set for " + SettingTimeText(*stop) +
           " has no recording to end; dropped");
    } else if (const auto at = NextMomentReading(clock_, *stop, MomentOf(kRecordStart))) {
      SetSlotTime(kRecordStop, *stop, *at);
      s.RecordStopArmed = true;
    } else {
      notAfterStart(kRecordStopKey, *stop);
    }
  }

  const auto beaconStop = read(kBeaconStopKey);
  if (const auto start = read(kBeaconStartKey)) {
    if (const auto at = NextMomentReading(clock_, *start, nowAt)) {
      SetSlotTime(kBeaconStart, *start, *at);
      s.BeaconStartArmed = true;
    } else if (s.BeaconEveryMinutes > 0) {
      // A series goes on across the break at its next repeat; the ones missed are not made up.
      const Moment first = NextMomentReading(clock_, *start, Moment::min()).value_or(nowAt);
      const Moment next = NextRepeatAfter(first, s.BeaconEveryMinutes, nowAt);
      const auto stopAt = beaconStop ? NextMomentReading(clock_, *beaconStop, first) : std::nullopt;
      if (!beaconStop || (stopAt && next < *stopAt)) {
        SetSlotTime(kBeaconStart, clock_.LocalAt(next), next);
        s.BeaconStartArmed = true;
        Note("the " + std::string(kBeaconStartKey) + " set for " + SettingTimeText(*start) +
             " passed while the station was down; the beacon goes out again at " +
             SettingTimeText(s.BeaconStartTime));
      } else {
        passed(kBeaconStartKey, *start);
      }
    } else {
      passed(kBeaconStartKey, *start);
    }
  }
  if (beaconStop) {
    if (!NextMomentReading(clock_, *beaconStop, nowAt)) {
      passed(kBeaconStopKey, *beaconStop);
    } else if (!s.BeaconStartArmed) {
      // Left armed it would identify and switch off whatever the operator sends at its time.
      Note("the " + std::string(kBeaconStopKey) + " set for " + SettingTimeText(*beaconStop) +
           " has no beacon to end; dropped");
    } else if (const auto at = NextMomentReading(clock_, *beaconStop, MomentOf(kBeaconStart))) {
      SetSlotTime(kBeaconStop, *beaconStop, *at);
      s.BeaconStopArmed = true;
    } else {
      notAfterStart(kBeaconStopKey, *beaconStop);
    }
  }

  // The strip as the operator left it when setting the slots.
  const bool anyArmed =
      s.RecordStartArmed || s.RecordStopArmed || s.BeaconStartArmed || s.BeaconStopArmed;
  if (anyArmed) {
    controls_.SetEnabled(C::Panel6, true);
    controls_.SetVisible(C::Panel6, true);
  }
  if (s.RecordStartArmed) ShowInStrip(C::Edit9, StripText(s.RecordStartTime));
  if (s.RecordStopArmed) ShowInStrip(C::Edit10, StripText(s.RecordStopTime));
  if (s.BeaconStartArmed) {
    ShowInStrip(C::Edit11, StripText(s.BeaconStartTime) + RepeatText());
    ShowFromItsStart(C::Edit11);
  }
  if (s.BeaconStopArmed) ShowInStrip(C::Edit12, StripText(s.BeaconStopTime));
  if (s.RecordStartArmed || s.BeaconStartArmed) controls_.SetEnabled(C::Timer4, true);
  // What was dropped or read otherwise than written goes from the file now.
  SaveSlots();
}

void Schedule::ShowInStrip(Component box, std::string_view text) {
  controls_.Clear(box);
  controls_.InsertText(box, text);
}

}  // namespace tarnwick
