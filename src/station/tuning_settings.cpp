// SPDX-License-Identifier: GPL-3.0-or-later
// The dial put right: the dial offset and the sound card's clock error the operator measured,
// kept in the settings file and applied to every frequency the station shows.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/settings_file.h"
#include "base/shown_value.h"
#include "station/station.h"

namespace tarnwick {

namespace {

// A decimal number within ±`bound`, as the operator writes it ("-5.2", "+23", "0").
bool ParseSetting(const std::string& text, double bound, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  if (!std::isfinite(parsed) || std::fabs(parsed) > bound) return false;
  value = parsed;
  return true;
}

// As the settings file keeps it: the shortest decimal that reads back as the same number.
std::string SettingText(double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

}  // namespace

bool ParseDialOffset(const std::string& text, double& hertz, std::string& error) {
  if (ParseSetting(text, kMaxDialOffsetHz, hertz)) return true;
  error = "The dial offset is a number of hertz from -1000000 to 1000000, not '" +
          ShownValue(text) + "'";
  return false;
}

bool ParseClockPpm(const std::string& text, double& ppm, std::string& error) {
  if (ParseSetting(text, kMaxClockPpm, ppm)) return true;
  error = "The sound card's clock error is a number of ppm from -1000 to 1000, not '" +
          ShownValue(text) + "'";
  return false;
}

void Station::UseTuningSettings() {
  SettingsFile settings;
  std::string error;
  if (!ReadSettingsFile(folder_ / kSettingsFileName, settings, error)) return;
  double offset = 0.0;
  double ppm = 0.0;
  if (const auto kept = settings.Get(kDialOffsetSetting); kept && !kept->empty()) {
    if (!ParseDialOffset(*kept, offset, error)) {
      *notes_ << "tarnwick: " << kSettingsFileName << ": " << error << "; the dial is taken as "
              << "it reads" << std::endl;
      offset = 0.0;
    }
  }
  if (const auto kept = settings.Get(kClockPpmSetting); kept && !kept->empty()) {
    if (!ParseClockPpm(*kept, ppm, error)) {
      *notes_ << "tarnwick: " << kSettingsFileName << ": " << error << "; the card's clock is "
              << "taken as right" << std::endl;
      ppm = 0.0;
    }
  }
  ApplyTuning(offset, ppm);
}

bool Station::KeepTuning(double dialOffsetHz, double clockPpm, std::string& error) {
  if (!(std::fabs(dialOffsetHz) <= kMaxDialOffsetHz) || !(std::fabs(clockPpm) <= kMaxClockPpm)) {
    error =
        "The dial offset is from -1000000 to 1000000 Hz and the clock error from -1000 to "
        "1000 ppm";
    return false;
  }
  const std::filesystem::path path = folder_ / kSettingsFileName;
  SettingsFile settings;
  if (!ReadSettingsFile(path, settings, error)) return false;
  const std::pair<const char*, double> kept[] = {{kDialOffsetSetting, dialOffsetHz},
                                                 {kClockPpmSetting, clockPpm}};
  bool changed = false;
  for (const auto& [key, value] : kept) {
    const std::optional<std::string> was = settings.Get(key);
    double wasValue = 0.0;
    if (was && ParseSetting(*was, 1e300, wasValue) && wasValue == value) continue;
    if (!was && value == 0.0) continue;
    changed = true;
    if (value == 0.0) {
      settings.Remove(key);
    } else {
      settings.Set(key, SettingText(value));
    }
  }
  if (changed && !WriteSettingsFile(path, settings, error)) return false;
  ApplyTuning(dialOffsetHz, clockPpm);
  return true;
}

void Station::ApplyTuning(double dialOffsetHz, double clockPpm) {
  const bool changed = state_->DialOffsetHz != dialOffsetHz || state_->SoundClockPpm != clockPpm;
  state_->DialOffsetHz = dialOffsetHz;
  state_->SoundClockPpm = clockPpm;
  receiver_.ShowFrequencyCaptions();
  if (changed && tuningWatcher_) tuningWatcher_(TuningOf(*state_));
}

}  // namespace tarnwick
