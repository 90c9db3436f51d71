// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <vector>

#include "audio/streams/sound_streams.h"
#include "base/pixel_surface.h"
#include "controls/controls.h"
#include "state/station_state.h"

namespace tarnwick {

// The recording view: the recording file shown in the window in place of the live displays,
// as a waterfall of the whole recording or as the Hell text of one band, in Image1. Capture
// and the receive poll stand still while the view is shown.
//
// The view reads the file through a descriptor of its own, so a recording being written
// stays open and untouched; each picture reads the file as it stands at that moment, so it
// shows what has been recorded so far.
class RecordingViewer {
 public:
  static constexpr int kImageWidth = 521;
  static constexpr int kImageHeight = 280;

  // `liveHell` is the live Hell display (Image2), which the view leaves white.
  RecordingViewer(StationState& state, Controls& controls, SoundStreams& streams,
                  PixelSurface& liveHell, std::filesystem::path file);
  ~RecordingViewer();
  RecordingViewer(const RecordingViewer&) = delete;
  RecordingViewer& operator=(const RecordingViewer&) = delete;

  void PlayRecording1Click();  // opens the view
  void Button10Click();        // "Back to Main"
  void Button11Click();        // "Waterfall"
  void Button12Click();        // "Tarnwick": the Hell picture of the chosen band
  void TrackBar2Change();      // the band slider

  PixelSurface& Image1() { return image1_; }
  const PixelSurface& Image1() const { return image1_; }

 private:
  void ShowLiveView(bool live);
  void ShowBandNumber();
  // Reads the file in one go for a picture; an unopened or unreadable file reads as empty.
  void LoadFile();
  // Opens the recording for the pictures; one that cannot be read is reported.
  void OpenFile();
  void CloseFile();

  StationState& state_;
  Controls& controls_;
  SoundStreams& streams_;
  PixelSurface& liveHell_;
  std::filesystem::path path_;
  int fd_ = -1;
  std::vector<unsigned char> bytes_;  // the file as the last picture read it
  PixelSurface image1_{kImageWidth, kImageHeight};
};

}  // namespace tarnwick
