// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "controls/controls.h"
#include "receiver/spectrum_record_bytes.h"
#include "recording/recording_file.h"
#include "state/station_state.h"

namespace tarnwick {

// The recording of the receive spectrum: "Record" and "Close Record", and one record appended
// by every analysis pass while a recording runs, until 7294 records end it by themselves.
//
// Safe to call in any state: a start while a recording runs leaves that recording alone; a
// stop with none running closes nothing; a start while the recording view is shown keeps the
// old recording on view until the new one writes its first record (no pass runs in the view,
// so nothing is lost by waiting). A file that cannot be written is reported and the station
// stays idle, as does a second station that finds another one recording into the same file.
class Recorder {
 public:
  Recorder(StationState& state, Controls& controls, std::filesystem::path file);
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void StartRecording();
  void StopRecording();
  // The analysis pass's turn, with SpectrumRow filled.
  void AppendRecord();

  void Button8Click() { StartRecording(); }
  void Button9Click() { StopRecording(); }

 private:
  bool EmptyFileIfPending();
  // Closes the file, idle again; false when the close reported a failure. Finish also tells
  // the operator of one.
  bool EndRecording();
  void FinishRecording();
  void ShowRecordingButtons(bool recording);

  StationState& state_;
  Controls& controls_;
  std::filesystem::path path_;
  RecordingFile file_;
  bool emptyPending_ = false;
  SpectrumRecordBytes bytes_{};
};

}  // namespace tarnwick
