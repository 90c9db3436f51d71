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

  const LocalDateTime now = clock_.Now();
  SkipWhenStopPassed(now, s.RecordStartArmed, s.RecordStartTime, s.RecordStopArmed,
                     s.RecordStopTime, C::Edit9, "Recording");
  SkipWhenStopPassed(now, s.BeaconStartArmed, s.BeaconStartTime, s.BeaconStopArmed,
                     s.BeaconStopTime, C::Edit11, "Beacon");
  if (s.RecordStartArmed && now >= s.RecordStartTime) {
    s.RecordStartArmed = false;
    Run(actions_.startRecording);
  }
  if (s.RecordStopArmed && now >= s.RecordStopTime) {
    s.RecordStopArmed = false;
    Run(actions_.stopRecording);
  }
  if (s.BeaconStartArmed && now >= s.BeaconStartTime) {
    const bool repeating = s.BeaconEveryMinutes > 0;
    const bool seriesGoesOn = ArmNextRepeat(now);
    if (s.RecordingActive) {
      // A single beacon's stop has nothing to end: left armed, it would identify and switch
      // off whatever the operator is sending at its time. A series' stop still ends the
      // series. The poll goes on for the recording stop at its next tick.
      AppendToStrip(C::Edit11, "Cannot Beacon if Recording");
      if (!seriesGoesOn) DropBeaconStop();
      SaveSlots();
      return;
    }
    // A repeating beacon never barges in: with the station on the air when a repetition is
    // due (the one before still sending or identifying, or the operator's own transmission),
    // that repetition is left out and the next comes at its time. Started now it would cut
    // an ident off, or take over a contact every few minutes.
    if (repeating && s.TxActive) {
      // Left out as the series' last, its stop has nothing more to end.
      if (!seriesGoesOn) DropBeaconStop();
    } else {
      controls_.Clear(C::Memo1);
      controls_.InsertText(C::Memo1, s.BeaconText);
      s.BeaconActive = true;
      Run(actions_.txOn);
    }
  }
  if (s.BeaconStopArmed && now >= s.BeaconStopTime) {
    s.BeaconStopArmed = false;
    // The stop ends a series too, whatever its next repeat.
    if (s.BeaconEveryMinutes > 0) s.BeaconStartArmed = false;
    EndBeacon();
  }
  SaveSlots();
}

bool Schedule::ArmNextRepeat(const LocalDateTime& now) {
  StationState& s = state_;
  s.BeaconStartArmed = false;
  if (s.BeaconEveryMinutes <= 0) return false;
  const LocalDateTime next = NextRepeatAfter(s.BeaconStartTime, s.BeaconEveryMinutes, now);
  // A repeat at the stop time would be cut off by it before its first character.
  if (s.BeaconStopArmed && next >= s.BeaconStopTime) return false;
  s.BeaconStartTime = next;
  s.BeaconStartArmed = true;
  ShowInStrip(Component::Edit11, StripText(next) + RepeatText());
  ShowFromItsStart(Component::Edit11);
  return true;
}

void Schedule::DropBeaconStop() {
  if (!state_.BeaconStopArmed) return;
  state_.BeaconStopArmed = false;
  // The strip shows no time that will not act.
  controls_.Clear(Component::Edit12);
}

void Schedule::SkipWhenStopPassed(const LocalDateTime& now, bool& startArmed,
                                  const LocalDateTime& start, bool& stopArmed,
                                  const LocalDateTime& stop, Component strip,
                                  std::string_view event) {
  // A start that falls due with its stop already past (the clock stepped forward, the machine
  // woke from suspend, the recording view stood over both, or summer time skipped the hour
  // they were in) is not acted: started and stopped in the same poll, a recording would empty
  // the recording file and keep nothing, and a beacon would key up only to identify. Both
  // slots go, and the operator is told which event went and why.
  if (!startArmed || now < start || !stopArmed || now < stop) return;
  startArmed = false;
  stopArmed = false;
  AppendToStrip(strip, " Skipped: Stop Time Passed");
  controls_.Report(std::string(event) + " start " + format_.TimeText(start) + " " +
                   format_.DateText(start) + " skipped: its stop time " + format_.TimeText(stop) +
                   " " + format_.DateText(stop) + " had also passed when it fell due at " +
                   format_.TimeText(now) + " " + format_.DateText(now));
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
