// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recorder.h"

#include <string>

#include "recording/operator_warning.h"

namespace tarnwick {

Recorder::Recorder(StationState& state, Controls& controls, std::filesystem::path file)
    : state_(state), controls_(controls), path_(std::move(file)) {}

void Recorder::StartRecording() {
  if (state_.RecordingActive) {
    // "Record" comes back after a transmission and a scheduled start can fall inside a
    // recording: the one running goes on, and the buttons say so again.
    ShowRecordingButtons(true);
    return;
  }
  switch (file_.Open(path_)) {
    case RecordingFile::OpenOutcome::Opened:
      break;
    case RecordingFile::OpenOutcome::Busy:
      WarnOperator(controls_, "Cannot Record\nAnother station is already recording into " +
                                  path_.filename().string());
      return;
    case RecordingFile::OpenOutcome::Failed:
      WarnOperator(controls_, "Cannot Record\n" + path_.filename().string() +
                                  " cannot be created: " + file_.Error());
      return;
  }
  // The old recording may be on view; it goes when the new one has something to replace it.
  emptyPending_ = true;
  if (state_.LiveViewActive && !EmptyFileIfPending()) return;
  state_.RecordingActive = true;
  ShowRecordingButtons(true);
  state_.RecordCount = 0;
}

void Recorder::AppendRecord() {
  if (!state_.RecordingActive) return;
  if (!EmptyFileIfPending()) return;
  EncodeSpectrumRecord(state_.SpectrumRow, bytes_);
  if (!file_.Append(bytes_)) {
    // A full disk: stop at once rather than go on recording nothing, and keep what was written.
    const std::string error = file_.Error();
    EndRecording();
    WarnOperator(controls_, "Recording Stopped\n" + path_.filename().string() +
                                " cannot be written: " + error + "\n" +
                                std::to_string(state_.RecordCount) + " records are kept");
    return;
  }
  state_.RecordCount += 1;
  if (state_.RecordCount == kMaxSpectrumRecords) FinishRecording();
}

void Recorder::StopRecording() {
  if (!state_.RecordingActive) {
    ShowRecordingButtons(false);
    return;
  }
  // A recording started and stopped while the view was shown holds no records.
  if (!EmptyFileIfPending()) return;
  FinishRecording();
}

bool Recorder::EmptyFileIfPending() {
  if (!emptyPending_) return true;
  emptyPending_ = false;
  if (file_.StartOver()) return true;
  const std::string error = file_.Error();
  EndRecording();
  WarnOperator(controls_,
               "Cannot Record\n" + path_.filename().string() + " cannot be emptied: " + error);
  return false;
}

bool Recorder::EndRecording() {
  emptyPending_ = false;
  const bool closed = file_.Close();
  state_.RecordingActive = false;
  ShowRecordingButtons(false);
  return closed;
}

void Recorder::FinishRecording() {
  if (EndRecording()) return;
  WarnOperator(controls_, "Recording Damaged\n" + path_.filename().string() +
                              " was not written completely: " + file_.Error());
}

void Recorder::ShowRecordingButtons(bool recording) {
  controls_.SetEnabled(Component::Button8, !recording);
  controls_.SetEnabled(Component::Button9, recording);
}

}  // namespace tarnwick
