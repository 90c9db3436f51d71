// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/station.h"

#include <iostream>

#include "base/settings_file.h"
#include "ident/ident_builder.h"
#include "keying/ptt_choice.h"
#include "state/configuration.h"

namespace tarnwick {

namespace {
// 1000 Hz at 11025 samples per second, in radians per sample, as a single-precision value.
constexpr float kPhaseIncrement = 0.56990343f;
}  // namespace

Station::Station(Controls& controls, const StationDevices& devices, std::filesystem::path folder)
    : controls_(controls),
      serial_(devices.serial),
      folder_(std::move(folder)),
      notes_(devices.notes ? devices.notes : &std::cerr),
      state_(std::make_unique<StationState>()),
      streams_(*state_, controls, devices.capture, devices.playback, devices.window),
      ptt_(*state_, controls, devices.serial),
      receiver_(*state_, controls, streams_),
      transmitter_(*state_, controls, streams_, ptt_),
      ident_(*state_, controls, streams_, ptt_, transmitter_),
      recorder_(*state_, controls, folder_ / kRecordingFileName),
      viewer_(*state_, controls, streams_, receiver_.Image2(), folder_ / kRecordingFileName),
      schedule_(*state_, controls, devices.clock,
                devices.dateTimeFormat ? *devices.dateTimeFormat : plainDateTimeFormat_),
      supervisor_(*state_, controls, streams_, ptt_, transmitter_),
      clockWatch_(devices.clockSync ? std::make_unique<ClockWatch>(*devices.clockSync, controls)
                                    : nullptr) {
  streams_.SetRefill([this](int index) {
    // The beacon's closing Tx OFF may be waiting for the ident's last block to be heard.
    if (ident_.BeforeRefill()) return;
    transmitter_.RefillOutputBlock(index);
  });
  receiver_.SetAppendRecord([this] {
    recorder_.AppendRecord();
    if (spectrumWatcher_) spectrumWatcher_(state_->SpectrumRow);
  });
  receiver_.SetAfterPass([this] {
    if (blockWatcher_) blockWatcher_(state_->InputBlock);
  });
  transmitter_.SetIdentStarter([this] { ident_.StartIdent(); });
  transmitter_.SetIdentEnder([this] { ident_.EndRunningIdent(); });
  streams_.SetFailureNotice([this] { supervisor_.SoundFailed(); });
  // A lost port is found inside a line change (a refill, a Tx ON, an ident's tick); the
  // transmission is ended as a step of its own, after the one that found it.
  ptt_.SetLostHandler([this, &window = devices.window](const std::string& what) {
    window.Post([this, what] {
      SetDial(0.0);
      supervisor_.PttLost(what);
    });
  });
  // A rig through Hamlib finds its failures and reads its dial on a thread of its own; each
  // is brought here and dealt with as a step of its own.
  devices.serial.SetFailureNotice(
      [this, &window = devices.window] { window.Post([this] { ptt_.CheckPort(); }); });
  // A rig opens on its worker too: the answer is taken as a step of the window's thread.
  devices.serial.SetOpenedNotice(
      [this, &window = devices.window] { window.Post([this] { ptt_.SettleOpen(); }); });
  devices.serial.SetDialNotice([this, &window = devices.window](double hertz) {
    window.Post([this, hertz] {
      if (state_->PortOpen) SetDial(hertz);
    });
  });
  schedule_.SetActions(ScheduleActions{
      .startRecording = [this] { recorder_.StartRecording(); },
      .stopRecording = [this] { recorder_.StopRecording(); },
      .txOn = [this] { TxOn(); },
      .startIdent = [this] { transmitter_.StartIdent(); },
  });
}

void Station::KeepScheduleInSettings() {
  schedule_.KeepSlotsIn(folder_ / kSettingsFileName, [notes = notes_](std::string_view line) {
    *notes << "tarnwick: " << line << std::endl;
  });
}

void Station::FormActivate() {
  StationState& s = *state_;
  s.PhaseIncrement = kPhaseIncrement;
  s.BlockLength = kBlockLength;
  s.TxActive = false;
  s.InputBlockReady = false;
  s.PortOpen = false;
  s.RecordingActive = false;
  s.LiveViewActive = true;

  LoadConfiguration();
  UseTuningSettings();
  ApplyStationSettings();

  controls_.SetEnabled(Component::Timer2, true);

  controls_.SetEnabled(Component::Button4, true);
  for (Component c : {Component::Button1, Component::Button2, Component::Button5,
                      Component::Button3, Component::Button9, Component::Button6}) {
    controls_.SetEnabled(c, false);
  }

  streams_.OpenPlayback(kSampleRate);
  streams_.OpenCapture(kSampleRate);

  receiver_.ClearHellPage();
  s.HellRow = 13;
  FillEdgeRamp(s);
  transmitter_.FillTables();
  receiver_.FillGrayPalette();
  BuildIdent();
  s.IdentAudioActive = false;
  receiver_.SetInitialShading();
  supervisor_.Begin();
  if (clockWatch_) clockWatch_->Begin();
  RestoreDisplays();
  // Last, with the window ready: the slots left armed by the station's last run.
  schedule_.RestoreSlots();
  for (const auto& watcher : startUpWatchers_) watcher();
}

void Station::SuperviseDevices() {
  supervisor_.Tick();
  if (clockWatch_) clockWatch_->Tick();
}

void Station::WatchClock(std::function<void(const ClockWatch::Word&)> watcher) {
  if (clockWatch_) clockWatch_->Watch(std::move(watcher));
}

void Station::ApplyStationSettings() {
  ptt_.ReopenPttPort();
  ApplySpeed();
}

void Station::ApplySpeed() {
  receiver_.SetAnalysisConstants();
  receiver_.ShowFrequencyCaptions();
  // The scroll rectangles of the two displays follow from their fixed sizes.
  transmitter_.ApplySpeedSelection();
  receiver_.FillAnalysisWindow();
}

Station::~Station() {
  // A PTT test cut short by the end leaves the radio unkeyed.
  EndPttTest();
  // A rig's worker may still be busy: it tells a station that has gone nothing.
  serial_.SetFailureNotice(nullptr);
  serial_.SetOpenedNotice(nullptr);
  serial_.SetDialNotice(nullptr);
}

void Station::Exit1Click() {
  EndPttTest();
  controls_.CloseWindow();
}

void Station::LoadConfiguration() {
  ConfigurationWords words;
  if (!ReadConfigurationWords(folder_ / kConfigurationFileName, words)) {
    // An unreadable file, or something that is not a file at all, is treated as a missing
    // one: the operator gets the same advice and the station starts without a port instead
    // of trying to open one of no name.
    controls_.MessageBox(kStationTitle, kNoConfigurationText);
    startedWithoutConfiguration_ = true;
    state_->Callsign.clear();
    state_->PttPort = "NONE";
    controls_.SelectItem(Component::RadioGroup2, 4);
    UsePttSetting();
    return;
  }
  UseConfiguration(words);
}

void Station::ReadConfigurationFile() {
  ConfigurationWords words;
  if (ReadConfigurationWords(folder_ / kConfigurationFileName, words)) UseConfiguration(words);
}

void Station::UseConfiguration(const ConfigurationWords& words) {
  // A callsign written by hand in small letters is sent in capitals, as the panel types it.
  if (words.count >= 1) state_->Callsign = CallsignInCapitals(words.callsign);
  if (words.count >= 2) state_->PttPort = words.port;
  UsePttSetting();
}

void Station::UsePttSetting() {
  if (state_->PttPort == "NONE") {
    SettingsFile settings;
    std::string error;
    if (!ReadSettingsFile(folder_ / kSettingsFileName, settings, error)) {
      *notes_ << "tarnwick: " << error << std::endl;
    } else if (const std::optional<std::string> kept = settings.Get(kPttSetting)) {
      PttChoice choice;
      if (ParsePttChoice(*kept, choice, error)) {
        state_->PttPort = PttNameOf(choice);
      } else {
        *notes_ << "tarnwick: " << kSettingsFileName << ": " << error << std::endl;
      }
    }
  }
  configuredPtt_ = state_->PttPort;
  if (pttOverride_) state_->PttPort = *pttOverride_;
  configuredCallsign_ = state_->Callsign;
  if (callsignOverride_) state_->Callsign = *callsignOverride_;
}

bool Station::ForgetPttSetting(std::string& error) {
  pttOverride_.reset();
  const std::filesystem::path path = folder_ / kSettingsFileName;
  SettingsFile settings;
  if (!ReadSettingsFile(path, settings, error)) return false;
  if (!settings.Get(kPttSetting)) return true;
  settings.Remove(kPttSetting);
  return WriteSettingsFile(path, settings, error);
}

void Station::SetDial(double hertz) {
  if (state_->DialFrequencyHz == hertz) return;
  state_->DialFrequencyHz = hertz;
  if (dialWatcher_) dialWatcher_(hertz);
  if (tuningWatcher_) tuningWatcher_(TuningOf(*state_));
}

void Station::BuildIdent() {
  tarnwick::BuildIdent(*state_);
}

void Station::TxOn() {
  // Tx ON disables the menus that open the Set-Up and date/time panels, but a panel already
  // open would stay usable on the air: the Set-Up OK would reopen the port, dropping and
  // raising PTT mid-transmission. Each open one is cancelled, as its Cancel button does.
  if (controls_.IsVisible(Component::Panel1)) BitBtn2Click();
  if (controls_.IsVisible(Component::Panel5)) schedule_.BitBtn3Click();
  // A PTT test under way ends first: a Tx ON refused (no audio output) must not leave the
  // test's PTT up with nothing to drop it.
  EndPttTest();
  supervisor_.TxOn();
}

void Station::Button5Click() {
  transmitter_.Button5Click();
  // Tx OFF during a repeating beacon ends the series, which the next start must not bring back.
  schedule_.SaveSlots();
}

void Station::RadioGroup1Click() {
  // A change of speed leaves the PTT as it is: opened again, it would drop and raise the
  // transmitter under a transmission, or hold up the window while a rig answers.
  ApplySpeed();
  controls_.GiveFocus(Component::Memo1);
}

}  // namespace tarnwick
