#pragma once

#include <functional>
#include <string_view>

#include "core/clock.h"
#include "core/controls.h"
#include "core/date_time_format.h"
#include "core/station_state.h"

namespace tarnwick {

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

 private:
  void OpenSlot(int slot, std::string_view title);
  bool AllDisarmed() const;
  void DropBeaconStop();
  void EndBeacon();
  void SkipWhenStopPassed(const LocalDateTime& now, bool& startArmed, const LocalDateTime& start,
                          bool& stopArmed, const LocalDateTime& stop, Component strip,
                          std::string_view event);

  StationState& state_;
  Controls& controls_;
  const Clock& clock_;
  const DateTimeFormat& format_;
  ScheduleActions actions_;
};

}  // namespace tarnwick
