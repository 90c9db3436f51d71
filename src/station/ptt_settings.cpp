// SPDX-License-Identifier: GPL-3.0-or-later
// The PTT and the sound devices chosen in the window's dialog, kept in QUAMBIX.INI and the
// settings file as the Set-Up panel keeps a port, and the PTT keyed alone to try it.
#include <string>

#include "base/settings_file.h"
#include "keying/ptt_choice.h"
#include "state/configuration.h"
#include "station/station.h"

namespace tarnwick {

namespace {
constexpr std::string_view kNotOnTheAir = "Not while transmitting: press Tx OFF first";
}  // namespace

bool Station::ChoosePtt(const PttChoice& choice, std::string& error) {
  if (state_->TxActive) {
    // Reopening would drop and raise PTT in the middle of a transmission.
    error = kNotOnTheAir;
    return false;
  }
  const std::string name = PttNameOf(choice);
  const std::string word = ConfigurationPortWordOf(name);
  // The settings file first: were QUAMBIX.INI written and this not, a NONE there would send the
  // station to an older PTT line at the next start.
  const std::filesystem::path settingsPath = folder_ / kSettingsFileName;
  SettingsFile settings;
  if (!ReadSettingsFile(settingsPath, settings, error)) return false;
  if (word == name) {
    settings.Remove(kPttSetting);
  } else {
    settings.Set(kPttSetting, PttTextOf(name));
  }
  if (!WriteSettingsFile(settingsPath, settings, error)) return false;
  const std::filesystem::path path = folder_ / kConfigurationFileName;
  if (!WriteConfigurationFile(path, ConfigurationText(configuredCallsign_, word), error)) {
    error = "Cannot create file " + path.string() + ": " + error;
    return false;
  }
  EndPttTest();
  // The operator's choice replaces the command line's, as at the Set-Up panel's OK.
  pttOverride_.reset();
  ReadConfigurationFile();
  BuildIdent();
  SetDial(0.0);
  ptt_.ReopenPttPort();
  return true;
}

std::string Station::KeptSoundDevice(const char* key) const {
  SettingsFile settings;
  std::string error;
  if (!ReadSettingsFile(folder_ / kSettingsFileName, settings, error)) return {};
  return settings.Get(key).value_or(std::string());
}

bool Station::KeepSoundDevices(const std::string& input, const std::string& output,
                               std::string& error) {
  const std::filesystem::path path = folder_ / kSettingsFileName;
  SettingsFile settings;
  if (!ReadSettingsFile(path, settings, error)) return false;
  const std::pair<const char*, const std::string*> devices[] = {{kInputDeviceSetting, &input},
                                                                {kOutputDeviceSetting, &output}};
  bool changed = false;
  for (const auto& [key, name] : devices) {
    if (settings.Get(key).value_or(std::string()) == *name) continue;
    changed = true;
    if (name->empty()) {
      settings.Remove(key);
    } else if (!settings.Set(key, *name)) {
      error = std::string(key) + ": a device name is one line";
      return false;
    }
  }
  if (changed && !WriteSettingsFile(path, settings, error)) return false;
  if (streams_.ChooseCaptureCard(input)) supervisor_.InputChosen(input);
  if (streams_.ChoosePlaybackCard(output)) supervisor_.OutputChosen(output);
  return true;
}

bool Station::StartPttTest(std::string& error) {
  if (state_->TxActive) {
    error = kNotOnTheAir;
    return false;
  }
  if (state_->PttPort == "NONE") {
    error = "No PTT is chosen";
    return false;
  }
  if (pttTestOn_) {
    error = "The PTT is already keyed for a test";
    return false;
  }
  if (ptt_.Missing()) {
    error = ptt_.PortDescription() + " is not held: " + ptt_.MissingWhy();
    return false;
  }
  ptt_.SetPttLine(true);
  if (ptt_.Missing()) {
    // Keying failed: the port is let go and the station has said so; the reason is told here too.
    error = ptt_.PortDescription() + ": " + ptt_.LastError();
    return false;
  }
  pttTestOn_ = true;
  return true;
}

void Station::EndPttTest() {
  if (!pttTestOn_) return;
  pttTestOn_ = false;
  if (!state_->TxActive) ptt_.SetPttLine(false);
}

}  // namespace tarnwick
