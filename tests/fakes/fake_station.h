// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>

#include "fakes/fake_clock.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_serial_lines.h"
#include "fakes/fake_sound.h"
#include "fakes/fake_window_thread.h"
#include "station/station.h"

namespace tarnwick::testing {

// A temporary folder of its own for one test case, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A whole station on fakes, in a temporary folder: the real Station with fake controls,
// sound devices, serial port, clock and window thread.
struct FakeStation {
  TempFolder folder;
  FakeControls controls;
  FakeCaptureDevice capture;
  FakePlaybackDevice playback;
  FakeSerialLines serial;
  FakeClock clock;
  FakeWindowThread window;
  std::ostringstream notes;  // the station's notes, which a real station writes on stderr
  std::unique_ptr<Station> station;

  // Builds the station; `config` is written to the configuration file first unless empty.
  explicit FakeStation(const std::string& config = "G4ABC COM1");
  void Start() { station->FormActivate(); }
  StationState& State() { return station->State(); }

  // One played buffer served as the window would serve it.
  bool PlayOneBlock() {
    bool played = playback.PlayOne();
    window.RunPending();
    return played;
  }
  // One captured block, then the receive poll.
  bool CaptureOneBlock(const AudioBlock& block) {
    bool taken = capture.Finish(block);
    station->Timer2Timer();
    return taken;
  }
};

}  // namespace tarnwick::testing
