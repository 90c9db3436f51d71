// SPDX-License-Identifier: GPL-3.0-or-later
// The Set-Up panel: the callsign and the PTT port, stored in the configuration file.
#include <string>

#include "keying/ptt_choice.h"
#include "state/configuration.h"
#include "station/station.h"

namespace tarnwick {

namespace {
constexpr std::string_view kInvalidCallsign =
    "Invalid Callsign !\nEnter one word of at most 14 characters";
}  // namespace

void Station::SetUp1Click() {
  using C = Component;
  controls_.SetEnabled(C::Panel1, true);
  controls_.SetVisible(C::Panel1, true);
  controls_.Clear(C::Memo2);
  // The callsign the file holds, as for the PTT below, not one the command line gave.
  controls_.InsertText(C::Memo2, configuredCallsign_);
  controls_.GiveFocus(C::Memo2);
  // A port of another name ("USB0", a device path) matches no item: none is shown chosen, and
  // OK keeps that port unless the operator chooses an item.
  // The PTT the files hold is shown, not one the command line gave for this run.
  int chosen = -1;
  for (int item = 0; item <= 4; ++item) {
    if (configuredPtt_ == PortOfItem(item)) chosen = item;
  }
  controls_.SelectItem(C::RadioGroup2, chosen);
}

void Station::BitBtn1Click() {
  using C = Component;
  std::string callsign;
  if (!CallsignOfBox(controls_.Text(C::Memo2), callsign)) {
    // The panel stays as the operator left it, to be put right or cancelled.
    controls_.MessageBox(kStationTitle, kInvalidCallsign);
    controls_.GiveFocus(C::Memo2);
    return;
  }
  // The callsign and the port the operator chose, whatever the caret's place in the box; with
  // no item chosen, the port word read stays (it used to become NONE, losing the port).
  // A PTT the settings file holds (a device path, a rig) stays with it, and QUAMBIX.INI keeps
  // NONE for it.
  const int item = controls_.SelectedItem(C::RadioGroup2);
  const bool keep = item < 0 && !configuredPtt_.empty();
  const std::string port =
      keep ? ConfigurationPortWordOf(configuredPtt_) : std::string(PortOfItem(item));
  const std::string text = ConfigurationText(callsign, port);
  const std::filesystem::path path = folder_ / kConfigurationFileName;
  std::string error;
  if (!WriteConfigurationFile(path, text, error)) {
    // Nothing changes: the callsign, the port, the ident and the file stay as they were. The
    // panel stays open with what was typed, for OK again once there is room (a full disk), or
    // Cancel.
    controls_.MessageBox(kStationTitle, "Cannot create file " + path.string() + "\n" + error);
    controls_.GiveFocus(C::Memo2);
    return;
  }
  controls_.SetEnabled(C::Panel1, false);
  controls_.SetVisible(C::Panel1, false);
  // The callsign set here replaces the command line's, as a port chosen replaces its PTT.
  callsignOverride_.reset();
  if (!keep && !ForgetPttSetting(error)) {
    controls_.MessageBox(kStationTitle, "Cannot save the settings: " + error);
  }
  // The station uses what the file now says, as it will at the next start.
  ReadConfigurationFile();
  BuildIdent();
  // A dial read from the rig given up is no longer known; a rig kept tells it again.
  SetDial(0.0);
  ptt_.ReopenPttPort();
  controls_.GiveFocus(C::Memo1);
}

bool Station::KeepCallsign(std::string_view typed, std::string& error) {
  if (state_->TxActive) {
    error = "Not while transmitting: press Tx OFF first";
    return false;
  }
  std::string callsign;
  if (!CallsignOfBox(typed, callsign)) {
    error = "Invalid Callsign ! Enter one word of at most 14 characters";
    return false;
  }
  const std::filesystem::path path = folder_ / kConfigurationFileName;
  const std::string port =
      ConfigurationPortWordOf(configuredPtt_.empty() ? std::string("NONE") : configuredPtt_);
  if (!WriteConfigurationFile(path, ConfigurationText(callsign, port), error)) {
    error = "Cannot create file " + path.string() + ": " + error;
    return false;
  }
  // The callsign set here replaces the command line's, as at the Set-Up panel's OK.
  callsignOverride_.reset();
  ReadConfigurationFile();
  BuildIdent();
  startedWithoutConfiguration_ = false;
  return true;
}

void Station::BitBtn2Click() {
  using C = Component;
  controls_.GiveFocus(C::Memo1);
  controls_.SetEnabled(C::Panel1, false);
  controls_.SetVisible(C::Panel1, false);
}

}  // namespace tarnwick
