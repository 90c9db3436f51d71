#include "core/station.h"

#include "core/configuration.h"

namespace tarnwick {

namespace {
// 1000 Hz at 11025 samples per second, in radians per sample, as a single-precision value.
constexpr float kPhaseIncrement = 0.56990343f;
}  // namespace

Station::Station(Controls& controls, const StationDevices& devices, std::filesystem::path folder)
    : controls_(controls),
      folder_(std::move(folder)),
      state_(std::make_unique<StationState>()),
      streams_(*state_, controls, devices.capture, devices.playback, devices.window),
      ptt_(*state_, controls, devices.serial),
      receiver_(*state_, controls, streams_),
      transmitter_(*state_, controls, streams_, ptt_),
      recorder_(*state_, controls, folder_ / kRecordingFileName),
      viewer_(*state_, controls, streams_, receiver_.Image2(), folder_ / kRecordingFileName) {
  streams_.SetRefill([this](int index) { transmitter_.RefillOutputBlock(index); });
  receiver_.SetAppendRecord([this] { recorder_.AppendRecord(); });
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
  transmitter_.FillTables();
  receiver_.FillGrayPalette();
  s.IdentAudioActive = false;
  receiver_.SetInitialShading();
}

void Station::ApplyStationSettings() {
  receiver_.SetAnalysisConstants();
  receiver_.ShowFrequencyCaptions();
  // The scroll rectangles of the two displays follow from their fixed sizes.
  ptt_.ReopenPttPort();
  transmitter_.ApplySpeedSelection();
  receiver_.FillAnalysisWindow();
}

void Station::Exit1Click() {
  controls_.CloseWindow();
}

void Station::LoadConfiguration() {
  std::string text;
  if (!ReadTextFile(folder_ / kConfigurationFileName, text)) {
    // An unreadable file is treated as a missing one: the operator gets the same advice and
    // the station starts without a port instead of trying to open one of no name.
    controls_.MessageBox(kStationTitle,
                         "No Configuration File !\nRun Set Up if you want to Transmit");
    state_->Callsign.clear();
    state_->PttPort = "NONE";
    controls_.SelectItem(Component::RadioGroup2, 4);
    return;
  }
  ReadConfigurationFile();
}

void Station::ReadConfigurationFile() {
  std::string text;
  if (!ReadTextFile(folder_ / kConfigurationFileName, text)) return;
  ConfigurationWords words = ParseConfiguration(text);
  if (words.count >= 1) state_->Callsign = words.callsign;
  if (words.count >= 2) state_->PttPort = words.port;
}

void Station::RadioGroup1Click() {
  ApplyStationSettings();
  controls_.GiveFocus(Component::Memo1);
}

}  // namespace tarnwick
