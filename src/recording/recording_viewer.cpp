// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "recording/operator_warning.h"
#include "recording/recording_load.h"
#include "recording/recording_pictures.h"

namespace tarnwick {

namespace {

using C = Component;

constexpr std::string_view kLiveCaption = "Halvaren Tarnwick Program";
constexpr std::string_view kViewCaption = "View Recording";

// Shown in the live view and hidden in the recording view; the rest the other way round.
constexpr Component kLiveOnly[] = {
    C::Button1, C::Button2, C::Button3, C::Button4,     C::Button5,    C::Button6, C::Button7,
    C::Button8, C::Button9, C::Memo1,   C::RadioGroup1, C::Label8,     C::Edit1,   C::Label7,
    C::Image3,  C::Image2,  C::Label5,  C::Label6,      C::Recording1, C::SetUp1,
};
constexpr Component kViewOnly[] = {C::Button10,  C::Button11, C::Button12,
                                   C::TrackBar2, C::Edit3,    C::Image1};
// Enabled with the view and disabled with it.
constexpr Component kViewControls[] = {C::Button10, C::Button11, C::Button12, C::TrackBar2,
                                       C::Edit3};

}  // namespace

RecordingViewer::RecordingViewer(StationState& state, Controls& controls, SoundStreams& streams,
                                 PixelSurface& liveHell, std::filesystem::path file)
    : state_(state),
      controls_(controls),
      streams_(streams),
      liveHell_(liveHell),
      path_(std::move(file)) {}

RecordingViewer::~RecordingViewer() {
  CloseFile();
}

void RecordingViewer::PlayRecording1Click() {
  if (!state_.LiveViewActive) return;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    WarnOperator(controls_, "No Recording Available");
    return;
  }
  streams_.ResetCapture();
  // A block caught before the reset waits for the live view's return, so the pictures'
  // buffers and HellRow are not touched by a pass in between.
  controls_.SetEnabled(C::Timer2, false);
  state_.LiveViewActive = false;
  ShowLiveView(false);
  controls_.SetCaption(C::Form1, kViewCaption);
  state_.ViewBand = controls_.Position(C::TrackBar2);
  ShowBandNumber();

  OpenFile();
  liveHell_.FillWhite();
  controls_.Invalidate();
}

void RecordingViewer::Button10Click() {
  if (state_.LiveViewActive) return;
  CloseFile();
  // A transmission started meanwhile (by the schedule) keeps the receiver off until it ends.
  if (!state_.TxActive) {
    streams_.StartCapture();
    controls_.SetEnabled(C::Timer2, true);
  }
  state_.LiveViewActive = true;
  ShowLiveView(true);
  controls_.SetCaption(C::Form1, kLiveCaption);
  controls_.SetVisible(C::Panel4, false);
  liveHell_.FillWhite();
  controls_.RepaintNow(C::Image2);
}

void RecordingViewer::Button11Click() {
  controls_.SetVisible(C::Panel3, true);
  controls_.RepaintNow(C::Panel3);
  controls_.SetVisible(C::Panel4, true);
  LoadFile();
  PaintWaterfall(state_, bytes_, image1_);
  controls_.SetVisible(C::Panel3, false);
  controls_.RepaintNow(C::Image1);
}

void RecordingViewer::Button12Click() {
  state_.HellRow = 13;
  controls_.SetVisible(C::Panel3, true);
  controls_.RepaintNow(C::Panel3);
  controls_.SetVisible(C::Panel4, false);
  LoadFile();
  PaintBandHell(state_, bytes_, state_.ViewBand, image1_);
  controls_.SetVisible(C::Panel3, false);
  controls_.RepaintNow(C::Image1);
}

void RecordingViewer::TrackBar2Change() {
  state_.ViewBand = controls_.Position(C::TrackBar2);
  ShowBandNumber();
}

void RecordingViewer::ShowLiveView(bool live) {
  for (Component c : kViewControls) controls_.SetEnabled(c, !live);
  for (Component c : kViewOnly) controls_.SetVisible(c, !live);
  for (Component c : kLiveOnly) controls_.SetVisible(c, live);
  controls_.SetEnabled(C::SendFile2, live);
}

void RecordingViewer::ShowBandNumber() {
  controls_.Clear(C::Edit3);
  state_.TextScratch = std::to_string(state_.ViewBand);
  controls_.InsertText(C::Edit3, state_.TextScratch);
}

void RecordingViewer::LoadFile() {
  if (fd_ < 0) {
    bytes_.clear();
    return;
  }
  // A read that fails part of the way shows the records read before it.
  (void)LoadRecording(fd_, bytes_);
}

void RecordingViewer::OpenFile() {
  CloseFile();
  constexpr const char* kNotAFile = "it is not a regular file";
  std::string cause;
  // Something else under the name is not even opened: a FIFO's writer would take the opening
  // for a reader come, and opening a serial device raises its lines.
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    cause = kNotAFile;
  } else {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
      cause = std::strerror(errno);
    } else if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      cause = kNotAFile;
      CloseFile();
    }
  }
  // The view still opens; its pictures then have no records to show.
  if (fd_ < 0) WarnOperator(controls_, "Cannot read " + path_.filename().string() + ": " + cause);
}

void RecordingViewer::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tarnwick
