// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/capture_notices.h"

#include <QString>
#include <filesystem>
#include <iostream>

#include "audio/wav/raw_capture_device.h"
#include "audio/wav/wav_capture_device.h"

namespace tarnwick::app {

namespace {

// Turns what a recorded or raw capture reports into a line on stderr and a change of the window's
// title. WatchCaptureSource finds the kind of device by its dynamic type and sets the notices; a
// device of neither kind gets none. A notice does no more than post a closure, so the title is
// read and changed on the window's thread. The pause words are kept here because they are removed
// later by matching the same text.
const QString kPaused = QStringLiteral(" - input paused");

void AddToCaption(MainWindow& window, const QString& words) {
  window.setWindowTitle(window.windowTitle() + words);
}

void ReportCaptureEnd(MainWindow& window, const std::string& file, std::int64_t blocks) {
  std::cerr << "tarnwick: end of the capture file '" << file << "' after " << blocks << " blocks\n";
  AddToCaption(window, QStringLiteral(" - end of ") +
                           QString::fromStdString(std::filesystem::path(file).filename().string()));
}

}  // namespace

void WatchCaptureSource(CaptureDevice& capture, const SoundOptions& options, MainWindow& window,
                        WindowThread& windowThread) {
  if (auto* wav = dynamic_cast<WavCaptureDevice*>(&capture)) {
    // The window and its thread are held by reference and must outlive the notices; the file name
    // is copied, so `options` need not.
    wav->SetEndNotice([&window, &windowThread, file = options.captureWav](std::int64_t n) {
      windowThread.Post([&window, file, n] { ReportCaptureEnd(window, file, n); });
    });
  }
  if (auto* raw = dynamic_cast<RawCaptureDevice*>(&capture)) {
    const std::string name = options.captureRaw;
    // The caption has room for the last part only: "/srv/in.raw" shows as "in.raw", while stderr
    // gives the name in full.
    const QString shown = QString::fromStdString(
        name == "-" ? raw->Shown() : std::filesystem::path(name).filename().string());
    raw->SetEndNotice(
        [&window, &windowThread, name, shown](std::int64_t n, const std::string& why) {
          windowThread.Post([&window, name, shown, n, why] {
            std::cerr << "tarnwick: " << RawEndText(name, n, why) << "\n";
            // A stream can end while paused, so the pause words go first: "X - input paused"
            // becomes "X - end of in.raw".
            window.setWindowTitle(window.windowTitle().remove(kPaused) +
                                  QStringLiteral(" - end of ") + shown);
          });
        });
    raw->SetPauseNotice([&window, &windowThread, name](bool paused, double seconds) {
      windowThread.Post([&window, name, paused, seconds] {
        std::cerr << "tarnwick: " << RawPauseText(name, paused, seconds) << "\n";
        if (paused) {
          AddToCaption(window, kPaused);
        } else {
          // Removing just these words keeps whatever else was added to the title meanwhile.
          window.setWindowTitle(window.windowTitle().remove(kPaused));
        }
      });
    });
  }
}

}  // namespace tarnwick::app
