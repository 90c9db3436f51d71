// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "schedule/date_entry.h"
#include "schedule/schedule.h"

namespace tarnwick {

namespace {
constexpr std::string_view kBadEntry = "Error in Date/Time Entry";
constexpr std::string_view kBeforeNow = "Error, Date Before Current";
constexpr std::string_view kBeforeStart = "Error, Time is Before Start";
constexpr std::string_view kNoStart = "Error, No Start Time Entered";
constexpr std::string_view kBadRepeat = "Error in Repeat Entry";
}  // namespace

Schedule::Schedule(StationState& state, Controls& controls, const Clock& clock,
                   const DateTimeFormat& format)
    : state_(state), controls_(controls), clock_(clock), format_(format) {}

void Schedule::SetUpRecording1Click() {
  OpenSlot(1, "SETUP RECORDING START");
}

void Schedule::SetUpRecordingStopTime1Click() {
  if (!state_.RecordStartArmed) {
    controls_.MessageBox(kStationTitle, kNoStart);
    return;
  }
  OpenSlot(2, "SETUP RECORDING STOP");
}

void Schedule::SetUPBeaconStartTime1Click() {
  OpenSlot(3, "SETUP BEACON START");
}

void Schedule::SetUpBeaconStopTime1Click() {
  OpenSlot(4, "SETUP BEACON STOP");
}

void Schedule::OpenSlot(int slot, std::string_view title) {
  state_.ScheduleSlot = slot;
  controls_.SetCaption(Component::Label36, title);
  ShowDatePanel();
}

void Schedule::ShowDatePanel() {
  controls_.SetEnabled(Component::Panel5, true);
  controls_.SetVisible(Component::Panel5, true);
}

void Schedule::HideDatePanel() {
  using C = Component;
  for (C box : {C::Edit4, C::Edit5, C::Edit6, C::Edit7, C::Edit8}) controls_.Clear(box);
  controls_.SetEnabled(C::Panel5, false);
  controls_.SetVisible(C::Panel5, false);
  controls_.GiveFocus(C::Memo1);
}

void Schedule::BitBtn3Click() {
  HideDatePanel();
}

void Schedule::BitBtn4Click() {
  using C = Component;
  const LocalDateTime entry = MakeEntry(
      ReadEntryNumber(controls_.Text(C::Edit4)), ReadEntryNumber(controls_.Text(C::Edit5)),
      ReadEntryNumber(controls_.Text(C::Edit6)), ReadEntryNumber(controls_.Text(C::Edit7)),
      ReadEntryNumber(controls_.Text(C::Edit8)));
  if (!IsValidEntry(entry)) {
    controls_.MessageBox(kStationTitle, kBadEntry);
    return;
  }
  const std::string shown = StripText(entry);
  const Moment nowAt = clock_.UtcNow();
  controls_.SetEnabled(C::Panel6, true);
  controls_.SetVisible(C::Panel6, true);

  // A refused entry leaves the slot as it was: a slot still armed keeps the time it was
  // accepted with, rather than acting at a time the operator was just told is wrong. An accepted
  // one replaces the slot's text in the strip, which shows the time that acts and no other. A start
  // is the next time the clock reads it; a stop is the first after its start, which in the
  // hour summer time's end shows twice may be the second showing.
  bool beaconStartAccepted = false;
  switch (state_.ScheduleSlot) {
    case kRecordStart: {
      const std::optional<Moment> at = NextMomentReading(clock_, entry, nowAt);
      if (!at) {
        controls_.MessageBox(kStationTitle, kBeforeNow);
        return;
      }
      ShowInStrip(C::Edit9, shown);
      SetSlotTime(kRecordStart, entry, *at);
      state_.RecordStartArmed = true;
      controls_.SetEnabled(C::Timer4, true);
      break;
    }
    case kRecordStop: {
      // A stop is compared with its start only: one already past acts at the next poll. Only
      // an accepted stop is shown: the strip shows no time that will not act.
      const std::optional<Moment> at = NextMomentReading(clock_, entry, MomentOf(kRecordStart));
      if (!at) {
        controls_.MessageBox(kStationTitle, kBeforeStart);
        return;
      }
      ShowInStrip(C::Edit10, shown);
      SetSlotTime(kRecordStop, entry, *at);
      state_.RecordStopArmed = true;
      break;
    }
    case kBeaconStart: {
      const std::optional<Moment> at = NextMomentReading(clock_, entry, nowAt);
      if (!at) {
        controls_.MessageBox(kStationTitle, kBeforeNow);
        return;
      }
      ShowInStrip(C::Edit11, shown);
      SetSlotTime(kBeaconStart, entry, *at);
      controls_.SetEnabled(C::Panel7, true);
      controls_.SetVisible(C::Panel7, true);
      state_.BeaconStartArmed = true;
      controls_.SetEnabled(C::Timer4, true);
      beaconStartAccepted = true;
      break;
    }
    case kBeaconStop: {
      const std::optional<Moment> at = NextMomentReading(clock_, entry, MomentOf(kBeaconStart));
      if (!at) {
        controls_.MessageBox(kStationTitle, kBeforeStart);
        return;
      }
      ShowInStrip(C::Edit12, shown);
      SetSlotTime(kBeaconStop, entry, *at);
      state_.BeaconStopArmed = true;
      break;
    }
    default:
      break;
  }
  HideDatePanel();
  SaveSlots();
  // The beacon's text comes next.
  if (beaconStartAccepted) controls_.GiveFocus(C::Edit13);
}

void Schedule::BitBtn5Click() {
  using C = Component;
  int every = 0;
  if (!ReadRepeatMinutes(controls_.Text(C::Edit14), every)) {
    // The panel stays open with what was typed, text and repeat, to be put right.
    controls_.MessageBox(kStationTitle, kBadRepeat);
    return;
  }
  state_.BeaconText = controls_.Text(C::Edit13).substr(0, kBeaconTextLength);
  state_.BeaconEveryMinutes = every;
  if (every > 0 && state_.BeaconStartArmed) {
    AppendToStrip(C::Edit11, RepeatText());
    ShowFromItsStart(C::Edit11);
  }
  controls_.Clear(C::Edit13);
  controls_.Clear(C::Edit14);
  controls_.SetEnabled(C::Panel7, false);
  controls_.SetVisible(C::Panel7, false);
  controls_.GiveFocus(C::Memo1);
  SaveSlots();
}

std::string Schedule::StripText(const LocalDateTime& at) const {
  return format_.TimeText(at) + " " + format_.DateText(at);
}

void Schedule::AppendToStrip(Component box, std::string_view text) {
  controls_.SetSelection(box, controls_.TextLength(box), 0);
  controls_.InsertText(box, text);
}

void Schedule::ShowFromItsStart(Component box) {
  // A box shows the part of its text around its caret; the time of a repeating beacon stands
  // at the start, and " every 10 min" after the date would push it out of sight.
  controls_.SetSelection(box, 0, 0);
}

std::string Schedule::RepeatText() const {
  if (state_.BeaconEveryMinutes <= 0) return {};
  return " every " + std::to_string(state_.BeaconEveryMinutes) + " min";
}

}  // namespace tarnwick
