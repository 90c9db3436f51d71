// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "schedule/date_entry.h"
#include "schedule/schedule.h"

namespace tarnwick {

namespace {
void Run(const std::function<void()>& action) {
  if (action) action();
}
}  // namespace

bool Schedule::AllDisarmed() const {
  return !state_.RecordStartArmed && !state_.RecordStopArmed && !state_.BeaconStartArmed &&
         !state_.BeaconStopArmed;
}

void Schedule::Timer4Timer() {
  using C = Component;
  StationState& s = state_;
  if (AllDisarmed()) {
    controls_.SetEnabled(C::Timer4, false);
    controls_.SetEnabled(C::Panel6, false);
    controls_.SetVisible(C::Panel6, false);
    SaveSlots();
    return;
  }
  // The recording view has capture stopped and the recording file open for reading, and its
  // transmit controls are hidden. Slots falling due meanwhile wait for the live view and act
  // at the first poll after it returns, in their usual order: a recording could hold nothing
  // while capture is stopped anyway, and the view's file is left alone.
  if (!s.LiveViewActive) return;

  const Moment nowAt = clock_.UtcNow();
  const LocalDateTime now = clock_.LocalAt(nowAt);
  SkipWhenStopPassed(nowAt, now, kRecordStart, C::Edit9, "Recording");
  SkipWhenStopPassed(nowAt, now, kBeaconStart, C::Edit11, "Beacon");
  if (s.RecordStartArmed && nowAt >= MomentOf(kRecordStart)) {
    s.RecordStartArmed = false;
    if (IsLate(kRecordStart, nowAt)) {
      // Started now, the recording would empty the recording file for a window mostly gone by.
      // Its stop has nothing to end, and left armed it would end one the operator starts.
      SayDroppedLate("Recording start", s.RecordStartTime, now, s.RecordStopArmed);
      AppendToStrip(C::Edit9, " Dropped: Too Late");
      DropRecordingStop();
    } else {
      Run(actions_.startRecording);
    }
  }
  if (s.RecordStopArmed && nowAt >= MomentOf(kRecordStop)) {
    s.RecordStopArmed = false;
    Run(actions_.stopRecording);
  }
  if (s.BeaconStartArmed && nowAt >= MomentOf(kBeaconStart)) {
    const LocalDateTime due = s.BeaconStartTime;
    const bool late = IsLate(kBeaconStart, nowAt);
    const bool repeating = s.BeaconEveryMinutes > 0;
    const bool seriesGoesOn = ArmNextRepeat(nowAt);
    if (late) {
      // Keyed now, the beacon would go out hours after its time, over whatever the band and
      // the operator are doing then. A series goes on at its next repeat.
      SayDroppedLate("Beacon start", due, now, !seriesGoesOn && s.BeaconStopArmed);
      AppendToStrip(C::Edit11, seriesGoesOn ? " (" + format_.TimeText(due) + " Dropped: Too Late)"
                                            : std::string(" Dropped: Too Late"));
      if (!seriesGoesOn) DropBeaconStop();
    } else if (s.RecordingActive) {
      // A single beacon's stop has nothing to end: left armed, it would identify and switch
      // off whatever the operator is sending at its time. A series' stop still ends the
      // series. The poll goes on for the recording stop at its next tick.
      AppendToStrip(C::Edit11, "Cannot Beacon if Recording");
      if (!seriesGoesOn) DropBeaconStop();
      SaveSlots();
      return;
    } else if (repeating && s.TxActive) {
      // A repeating beacon never barges in: with the station on the air when a repetition is
      // due (the one before still sending or identifying, or the operator's own transmission),
      // that repetition is left out and the next comes at its time. Started now it would cut
      // an ident off, or take over a contact every few minutes. Left out as the series' last,
      // its stop has nothing more to end.
      if (!seriesGoesOn) DropBeaconStop();
    } else {
      controls_.Clear(C::Memo1);
      controls_.InsertText(C::Memo1, s.BeaconText);
      s.BeaconActive = true;
      Run(actions_.txOn);
    }
  }
  if (s.BeaconStopArmed && nowAt >= MomentOf(kBeaconStop)) {
    s.BeaconStopArmed = false;
    // The stop ends a series too, whatever its next repeat.
    if (s.BeaconEveryMinutes > 0) s.BeaconStartArmed = false;
    EndBeacon();
  }
  SaveSlots();
}

bool Schedule::ArmNextRepeat(Moment nowAt) {
  StationState& s = state_;
  s.BeaconStartArmed = false;
  if (s.BeaconEveryMinutes <= 0) return false;
  // The repeats follow the time that passes, not the readings of the clock: the hour that
  // summer time's end shows twice has its repeats, and the hour its beginning skips has none.
  const Moment next = NextRepeatAfter(MomentOf(kBeaconStart), s.BeaconEveryMinutes, nowAt);
  // A repeat at the stop time would be cut off by it before its first character.
  if (s.BeaconStopArmed && next >= MomentOf(kBeaconStop)) return false;
  SetSlotTime(kBeaconStart, clock_.LocalAt(next), next);
  s.BeaconStartArmed = true;
  ShowInStrip(Component::Edit11, StripText(s.BeaconStartTime) + RepeatText());
  ShowFromItsStart(Component::Edit11);
  return true;
}

bool Schedule::IsLate(int startSlot, Moment nowAt) {
  // The poll looks every 10 s, so a start on time is at most that late, and a little more on a
  // busy machine; a minute is far beyond that and well short of a clock put right.
  constexpr std::chrono::seconds kLateAfter{60};
  return nowAt > MomentOf(startSlot) + kLateAfter;
}

void Schedule::SayDroppedLate(std::string_view event, const LocalDateTime& due,
                              const LocalDateTime& now, bool stopGoesWithIt) {
  controls_.Report(std::string(event) + " " + StripText(due) + " dropped: the clock read " +
                   StripText(now) + " when it came to act, more than a minute after its time" +
                   (stopGoesWithIt ? "; its stop goes with it" : ""));
}

void Schedule::DropRecordingStop() {
  if (!state_.RecordStopArmed) return;
  state_.RecordStopArmed = false;
  controls_.Clear(Component::Edit10);
}

void Schedule::DropBeaconStop() {
  if (!state_.BeaconStopArmed) return;
  state_.BeaconStopArmed = false;
  // The strip shows no time that will not act.
  controls_.Clear(Component::Edit12);
}

void Schedule::SkipWhenStopPassed(Moment nowAt, const LocalDateTime& now, int startSlot,
                                  Component strip, std::string_view event) {
  // A start that falls due with its stop already past (the clock stepped forward, the machine
  // woke from suspend, the recording view stood over both, or summer time skipped the hour
  // they were in) is not acted: started and stopped in the same poll, a recording would empty
  // the recording file and keep nothing, and a beacon would key up only to identify. Both
  // slots go, and the operator is told which event went and why.
  const int stopSlot = startSlot + 1;
  bool& startArmed = ArmedOf(startSlot);
  bool& stopArmed = ArmedOf(stopSlot);
  if (!startArmed || nowAt < MomentOf(startSlot) || !stopArmed || nowAt < MomentOf(stopSlot)) {
    return;
  }
  startArmed = false;
  stopArmed = false;
  const LocalDateTime& start = TimeOf(startSlot);
  const LocalDateTime& stop = TimeOf(stopSlot);
  AppendToStrip(strip, " Skipped: Stop Time Passed");
  controls_.Report(std::string(event) + " start " + StripText(start) + " skipped: its stop time " +
                   StripText(stop) + " had also passed when it fell due at " + StripText(now));
}

LocalDateTime& Schedule::TimeOf(int slot) {
  StationState& s = state_;
  switch (slot) {
    case kRecordStart:
      return s.RecordStartTime;
    case kRecordStop:
      return s.RecordStopTime;
    case kBeaconStart:
      return s.BeaconStartTime;
    default:
      return s.BeaconStopTime;
  }
}

bool& Schedule::ArmedOf(int slot) {
  StationState& s = state_;
  switch (slot) {
    case kRecordStart:
      return s.RecordStartArmed;
    case kRecordStop:
      return s.RecordStopArmed;
    case kBeaconStart:
      return s.BeaconStartArmed;
    default:
      return s.BeaconStopArmed;
  }
}

Moment Schedule::MomentOf(int slot) {
  const LocalDateTime& reading = TimeOf(slot);
  SlotMoment& known = moments_[static_cast<std::size_t>(slot - 1)];
  if (known.known && known.reading == reading) return known.at;
  // Before the first entry a slot holds the zero time, earlier than any that can be entered.
  const Moment longAgo = AsUtc({1, 1, 1, 0, 0, 0});
  const Moment at = reading == LocalDateTime{}
                        ? longAgo
                        : NextMomentReading(clock_, reading, longAgo).value_or(longAgo);
  known = SlotMoment{reading, at, true};
  return at;
}

void Schedule::SetSlotTime(int slot, const LocalDateTime& reading, Moment at) {
  TimeOf(slot) = reading;
  moments_[static_cast<std::size_t>(slot - 1)] = SlotMoment{reading, at, true};
}

void Schedule::EndBeacon() {
  state_.BeaconActive = false;
  // With nothing on the air there is nothing to close: an ident would key the key line with
  // PTT off, or wait in the playback until the next Tx ON, and the Tx OFF after it would
  // restart a receiver that may be stopped for good reason.
  if (!state_.TxActive) return;
  Run(actions_.startIdent);
  state_.BeaconClosing = true;
  controls_.SetEnabled(Component::Timer5, true);
}

}  // namespace tarnwick
