// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "audio/streams/sound_device.h"
#include "audio/streams/sound_streams.h"
#include "base/clock.h"
#include "base/date_time_format.h"
#include "controls/controls.h"
#include "controls/key_press.h"
#include "controls/window_thread.h"
#include "ident/cw_ident.h"
#include "keying/ptt_choice.h"
#include "keying/ptt_port.h"
#include "keying/serial_lines.h"
#include "receiver/receiver.h"
#include "recording/recorder.h"
#include "recording/recording_viewer.h"
#include "schedule/schedule.h"
#include "state/configuration.h"
#include "state/station_state.h"
#include "state/tuning.h"
#include "station/clock_watch.h"
#include "station/device_supervisor.h"
#include "transmitter/transmitter.h"

namespace tarnwick {

struct ConfigurationWords;

// The settings file's keys for the dial put right: the dial offset in hertz and the sound
// card's clock error in parts per million (state/tuning.h).
inline constexpr const char* kDialOffsetSetting = "dial-offset";
inline constexpr const char* kClockPpmSetting = "sound-clock-ppm";

// The two settings as the operator writes them, in the dialog or the settings file: a decimal
// number within their bounds. False, with `error` one line, otherwise.
bool ParseDialOffset(const std::string& text, double& hertz, std::string& error);
bool ParseClockPpm(const std::string& text, double& ppm, std::string& error);

// What the station runs on: the sound card (or what stands in for it), the serial port, the
// clock, and the way to reach the window's thread.
struct StationDevices {
  CaptureDevice& capture;
  PlaybackDevice& playback;
  SerialLines& serial;
  Clock& clock;
  WindowThread& window;
  // How set dates and times are written for the operator: the window's locale. Without one the
  // station writes them in the plain "C" form.
  const DateTimeFormat* dateTimeFormat = nullptr;
  // Where the station's notes go, one line each (a schedule slot dropped at start-up, say):
  // stderr unless told otherwise.
  std::ostream* notes = nullptr;
  // What the kernel knows of the system clock's synchronisation, said at start-up and when it
  // changes; none for a station that does not check (a batch job, most tests).
  ClockSyncSource* clockSync = nullptr;
};

// The station: its shared state and its subsystems, wired together. The window forwards each
// of its events to the handler of the same name here; every handler runs on the window's
// thread.
class Station {
 public:
  // `folder` is where the configuration file and the recording live.
  Station(Controls& controls, const StationDevices& devices, std::filesystem::path folder);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // The station proper, as against a batch job built of it: its armed schedule slots, the
  // beacon's text and its repeat are kept in the settings file of its folder and restored by
  // FormActivate. Called before FormActivate.
  void KeepScheduleInSettings();

  // The PTT for this run only, whatever the settings say ("--ptt"): the station's name for it
  // (keying/ptt_choice.h). Called before FormActivate; kept until the operator chooses a PTT in
  // the window.
  void OverridePtt(std::string name) { pttOverride_ = std::move(name); }
  // The callsign for this run only ("--callsign"), whatever QUAMBIX.INI holds. Called before
  // FormActivate; kept until the operator sets a callsign on the Set-Up panel. In capitals,
  // as the panel takes it.
  void OverrideCallsign(std::string_view callsign) {
    callsignOverride_ = CallsignInCapitals(callsign);
  }
  // Called on the window's thread whenever the rig's dial frequency changes, in hertz (0 when
  // it is no longer known): the window shows it with the channels' radio frequencies.
  void WatchDial(std::function<void(double)> watcher) { dialWatcher_ = std::move(watcher); }
  // Called on the window's thread whenever the tuning changes: the rig's dial, or the dial
  // offset or the sound card's clock error the operator keeps (tuning_settings.cpp). The window
  // shows every frequency put right by it.
  void WatchTuning(std::function<void(const Tuning&)> watcher) {
    tuningWatcher_ = std::move(watcher);
  }
  // Called on the window's thread when what the station says of its input's level changes
  // (receiver/input_level.h): the window shows it with the overload lamp.
  void WatchInputLevel(std::function<void(const InputLevelReading&, int sensitivity)> watcher) {
    receiver_.SetLevelWatcher(std::move(watcher));
  }
  // Called on the window's thread when FormActivate has run: the settings are read, the
  // streams opened and the slots restored, so what the state says is the station's own. Each
  // watcher given is called, in the order given.
  void WatchStartUp(std::function<void()> watcher) {
    startUpWatchers_.push_back(std::move(watcher));
  }
  // The box of a first start, with no configuration file.
  static constexpr std::string_view kNoConfigurationText =
      "No Configuration File !\nRun Set Up if you want to Transmit";
  // Whether the last start found no configuration file (and said so).
  bool StartedWithoutConfiguration() const { return startedWithoutConfiguration_; }

  // Start-up, settings and the end.
  void FormActivate();
  void ApplyStationSettings();
  void Exit1Click();
  void LoadConfiguration();
  void ReadConfigurationFile();

  // Receive.
  void Timer2Timer() { receiver_.Timer2Timer(); }
  void Timer1Timer() { receiver_.Timer1Timer(); }
  void TrackBar1Change() { receiver_.TrackBar1Change(); }
  void TrackBar3Change() { receiver_.TrackBar3Change(); }

  // The devices that come and go (sound card, PTT port), looked at every
  // DeviceSupervisor::kTickMs by the window's timer; and now and then the system clock's
  // synchronisation.
  void SuperviseDevices();
  // Called on the window's thread with the system clock's word, at start-up and whenever it
  // changes (only where StationDevices gives a source).
  void WatchClock(std::function<void(const ClockWatch::Word&)> watcher);

  // Transmit. Tx ON is refused while the audio output is lost.
  void Button4Click() { TxOn(); }
  void Button5Click();
  void Button1Click() { transmitter_.Button1Click(); }
  void Button2Click() { transmitter_.Button2Click(); }
  void Button6Click() { transmitter_.Button6Click(); }
  void Button7Click() { transmitter_.Button7Click(); }
  void SendFile2Click() { transmitter_.SendFile2Click(); }
  void RadioGroup1Click();
  char Memo1KeyPress(char key) const { return UpperCaseKey(key); }
  char Memo2KeyPress(char key) const { return UpperCaseKey(key); }

  // Schedule.
  void SetUpRecording1Click() { schedule_.SetUpRecording1Click(); }
  void SetUpRecordingStopTime1Click() { schedule_.SetUpRecordingStopTime1Click(); }
  void SetUPBeaconStartTime1Click() { schedule_.SetUPBeaconStartTime1Click(); }
  void SetUpBeaconStopTime1Click() { schedule_.SetUpBeaconStopTime1Click(); }
  void BitBtn4Click() { schedule_.BitBtn4Click(); }
  void BitBtn3Click() { schedule_.BitBtn3Click(); }
  void BitBtn5Click() { schedule_.BitBtn5Click(); }
  void Timer4Timer() { schedule_.Timer4Timer(); }
  char Edit13KeyPress(char key) const { return UpperCaseKey(key); }

  // Set-Up panel (setup_panel.cpp).
  void SetUp1Click();
  void BitBtn1Click();  // OK
  void BitBtn2Click();  // Cancel

  // The PTT and the sound devices chosen in the window's dialog (ptt_settings.cpp).
  // The PTT the files hold (the station's name for it), before the command line's for this run.
  const std::string& ConfiguredPtt() const { return configuredPtt_; }
  // Keeps the choice as the Set-Up panel keeps a port: a port word (COM1, USB0, NONE) in
  // QUAMBIX.INI and no PTT line in the settings file; a device path or a rig in the settings
  // file, with NONE in QUAMBIX.INI. Then the PTT is opened again on it, in place of the command
  // line's. Refused while transmitting; false, with `error` one line, when a file cannot be
  // written (nothing is reopened then).
  bool ChoosePtt(const PttChoice& choice, std::string& error);
  // A sound device kept in the settings file (kInputDeviceSetting, kOutputDeviceSetting), empty
  // for the default.
  std::string KeptSoundDevice(const char* key) const;
  // Keeps the sound devices in the settings file, an empty name for the default, and uses them
  // at once where the station runs on a sound card (a file given for this run stays until the
  // next start); an output chosen during a transmission is taken at the next one.
  bool KeepSoundDevices(const std::string& input, const std::string& output, std::string& error);
  // Keeps the callsign as the Set-Up panel's OK does, in QUAMBIX.INI with the PTT the files
  // hold, and identifies with it from now on. False, with `error` one line, for a callsign that
  // is not one word of at most 14 characters, a file that cannot be written, or while on the
  // air (the ident would change under a transmission).
  bool KeepCallsign(std::string_view typed, std::string& error);
  // The callsign the files hold, before the command line's for this run.
  const std::string& ConfiguredCallsign() const { return configuredCallsign_; }
  // Keys the PTT held, with no audio, until EndPttTest: refused while transmitting, with no PTT
  // or with one not held, and when keying fails (its reason in `error`).
  bool StartPttTest(std::string& error);
  // Drops a PTT raised by StartPttTest, unless a transmission has taken it over since.
  void EndPttTest();
  bool PttTestOn() const { return pttTestOn_; }

  // The dial put right (tuning_settings.cpp): what the rig's dial reads low, in hertz, and how
  // many parts per million the sound card's clock runs fast, as the operator measured them
  // against a signal of known frequency. Kept in the settings file (kDialOffsetSetting,
  // kClockPpmSetting; a 0 as no line) and applied at once to every frequency the station
  // shows, grabs and serves. False, with `error` one line, for a value out of bounds or a
  // settings file that cannot be written; nothing changes then.
  bool KeepTuning(double dialOffsetHz, double clockPpm, std::string& error);

  // Morse identification.
  void BuildIdent();
  void StartIdent() { ident_.StartIdent(); }
  void Button3Click() { ident_.Button3Click(); }
  void Timer3Timer() { ident_.Timer3Timer(); }
  void Timer5Timer() { ident_.Timer5Timer(); }
  void Timer6Timer() { ident_.Timer6Timer(); }
  // Recording. StartRecording and StopRecording may be called in any state (the schedule
  // calls them too): a start during a recording or a stop with none leaves everything as it
  // is but the two buttons.
  void StartRecording() { recorder_.StartRecording(); }
  void StopRecording() { recorder_.StopRecording(); }
  void Button8Click() { recorder_.Button8Click(); }
  void Button9Click() { recorder_.Button9Click(); }
  void PlayRecording1Click() { viewer_.PlayRecording1Click(); }
  void Button10Click() { viewer_.Button10Click(); }
  void Button11Click() { viewer_.Button11Click(); }
  void Button12Click() { viewer_.Button12Click(); }
  void TrackBar2Change() { viewer_.TrackBar2Change(); }

  // Called after every analysis pass with the block's spectrum rows (StationState's
  // SpectrumRow), on the window's thread: what the published pictures are made of.
  void WatchSpectrum(std::function<void(const SpectrumRowArray&)> watcher) {
    spectrumWatcher_ = std::move(watcher);
  }
  // Called after every analysis pass, and after the deep view's turn, with the captured block,
  // on the window's thread: what the grabs' finer waterfall is made of.
  void WatchBlock(std::function<void(const AudioBlock&)> watcher) {
    blockWatcher_ = std::move(watcher);
  }

  // The displays the operator chooses beside the specified ones (display_settings.cpp): the
  // deep view in place of the ten channels, and the channels' automatic contrast. Both are off
  // unless chosen. The station proper keeps each choice in the settings file of its folder and
  // FormActivate restores it (KeepDisplaysInSettings, called before FormActivate).
  void KeepDisplaysInSettings() { keepDisplays_ = true; }
  void ShowDeepView(bool on);
  bool DeepViewShown() const { return deepViewShown_; }
  void SetAutomaticContrast(bool on);
  bool AutomaticContrast() const { return receiver_.AutomaticContrast(); }
  // The deep view analyses every block from now on, shown or not: the grabs publish it.
  void RunDeepViewAlways();
  // Called on the window's thread whenever a choice of display changes, by the operator or by
  // start-up's restore: the window shows what is chosen.
  void WatchDisplays(std::function<void()> watcher) { displaysWatcher_ = std::move(watcher); }

  StationState& State() { return *state_; }
  const StationState& State() const { return *state_; }
  SoundStreams& Streams() { return streams_; }
  Receiver& Receive() { return receiver_; }
  Transmitter& Transmit() { return transmitter_; }
  Schedule& Scheduler() { return schedule_; }
  PttPort& Ptt() { return ptt_; }
  CwIdent& Ident() { return ident_; }
  RecordingViewer& View() { return viewer_; }
  DeviceSupervisor& Supervisor() { return supervisor_; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  void UseConfiguration(const ConfigurationWords& words);
  // Where QUAMBIX.INI says NONE, the PTT kept in the settings file (a device path, a PTT
  // through Hamlib); then the command line's PTT and callsign for this run.
  void UsePttSetting();
  // The Set-Up panel's port item chosen replaces the PTT kept in the settings file.
  bool ForgetPttSetting(std::string& error);
  void SetDial(double hertz);
  void RestoreDisplays();
  // Writes one display choice into the settings file; a failure is told once, until a save
  // works again.
  void KeepDisplay(const char* key, const char* value);
  // The tuning kept in the settings file, read at start-up; a value that cannot be read is
  // said on the notes and taken as 0.
  void UseTuningSettings();
  void ApplyTuning(double dialOffsetHz, double clockPpm);
  // The settings that follow the Speed group, without opening the PTT again.
  void ApplySpeed();
  // Tx ON, by the button or a beacon's start.
  void TxOn();

  Controls& controls_;
  // The PTT's lines, which may outlive the station: their notices are cleared when it goes.
  SerialLines& serial_;
  std::filesystem::path folder_;
  std::ostream* notes_;
  std::unique_ptr<StationState> state_;  // large tables: kept off the stack
  SoundStreams streams_;
  PttPort ptt_;
  Receiver receiver_;
  Transmitter transmitter_;
  CwIdent ident_;
  Recorder recorder_;
  RecordingViewer viewer_;
  PlainDateTimeFormat plainDateTimeFormat_;
  Schedule schedule_;
  DeviceSupervisor supervisor_;
  std::unique_ptr<ClockWatch> clockWatch_;
  std::function<void(const SpectrumRowArray&)> spectrumWatcher_;
  std::function<void(const AudioBlock&)> blockWatcher_;
  std::function<void()> displaysWatcher_;
  bool keepDisplays_ = false;
  bool deepViewShown_ = false;
  bool deepViewAlways_ = false;
  bool displaySaveFailureTold_ = false;
  std::function<void(double)> dialWatcher_;
  std::function<void(const Tuning&)> tuningWatcher_;
  std::vector<std::function<void()>> startUpWatchers_;
  bool startedWithoutConfiguration_ = false;
  std::optional<std::string> pttOverride_;
  std::optional<std::string> callsignOverride_;
  // The callsign QUAMBIX.INI holds, before the command line's for this run.
  std::string configuredCallsign_;
  // The PTT the files hold, before the command line's for this run.
  std::string configuredPtt_;
  bool pttTestOn_ = false;
};

}  // namespace tarnwick
