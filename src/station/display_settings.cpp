// SPDX-License-Identifier: GPL-3.0-or-later
// The displays chosen beside the specified ones, kept in the station's settings file:
//
//   deep-view = on
//   hell-contrast = automatic
//
// Either line missing is the specified display: the ten channels, shaded by the sliders.
#include <string>

#include "base/settings_file.h"
#include "base/shown_value.h"
#include "station/station.h"

namespace tarnwick {

namespace {

constexpr const char* kDeepViewKey = "deep-view";
constexpr const char* kHellContrastKey = "hell-contrast";

// The value of `key` in the file, read as one of two words; a missing line is `off`.
bool ReadChoice(const SettingsFile& settings, const char* key, const char* on, const char* off,
                std::ostream& notes) {
  const std::optional<std::string> value = settings.Get(key);
  if (!value || *value == off) return false;
  if (*value == on) return true;
  notes << "tarnwick: " << kSettingsFileName << ": " << key << " = " << ShownValue(*value)
        << " is neither " << on << " nor " << off << "; " << off << " is taken" << std::endl;
  return false;
}

}  // namespace

void Station::ShowDeepView(bool on) {
  deepViewShown_ = on;
  receiver_.RunDeepView(on, deepViewAlways_);
  KeepDisplay(kDeepViewKey, on ? "on" : "off");
  if (displaysWatcher_) displaysWatcher_();
}

void Station::SetAutomaticContrast(bool on) {
  receiver_.SetAutomaticContrast(on);
  KeepDisplay(kHellContrastKey, on ? "automatic" : "sliders");
  if (displaysWatcher_) displaysWatcher_();
}

void Station::RunDeepViewAlways() {
  deepViewAlways_ = true;
  receiver_.RunDeepView(deepViewShown_, true);
}

void Station::RestoreDisplays() {
  if (!keepDisplays_) return;
  SettingsFile settings;
  std::string error;
  if (!ReadSettingsFile(folder_ / kSettingsFileName, settings, error)) {
    *notes_ << "tarnwick: the display is not restored: " << error << std::endl;
    return;
  }
  deepViewShown_ = ReadChoice(settings, kDeepViewKey, "on", "off", *notes_);
  receiver_.RunDeepView(deepViewShown_, deepViewAlways_);
  receiver_.SetAutomaticContrast(
      ReadChoice(settings, kHellContrastKey, "automatic", "sliders", *notes_));
  if (displaysWatcher_) displaysWatcher_();
}

void Station::KeepDisplay(const char* key, const char* value) {
  if (!keepDisplays_) return;
  // Read again each time: the schedule and the device dialog keep their own lines in the same
  // file, and those are not ours to put back.
  const std::filesystem::path path = folder_ / kSettingsFileName;
  SettingsFile settings;
  std::string error;
  bool kept = ReadSettingsFile(path, settings, error);
  if (kept && settings.Get(key) != value) {
    settings.Set(key, value);
    kept = WriteSettingsFile(path, settings, error);
  }
  if (!kept) {
    // The choice holds for this run; only the next start would not have it.
    if (!displaySaveFailureTold_) {
      controls_.MessageBox(kStationTitle, "Cannot keep the display for the next start: " + error);
    }
    displaySaveFailureTold_ = true;
    return;
  }
  displaySaveFailureTold_ = false;
}

}  // namespace tarnwick
