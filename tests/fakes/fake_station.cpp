// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/fake_station.h"

#include <fstream>
#include <random>
#include <string>

namespace tarnwick::testing {

TempFolder::TempFolder() {
  std::random_device rd;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("tarnwick-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

FakeStation::FakeStation(const std::string& config) {
  if (!config.empty()) {
    std::ofstream out(folder.Path() / "QUAMBIX.INI", std::ios::binary);
    out << config;
  }
  station = std::make_unique<Station>(
      controls, StationDevices{capture, playback, serial, clock, window, nullptr, &notes},
      folder.Path());
}

}  // namespace tarnwick::testing
