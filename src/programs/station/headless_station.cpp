// SPDX-License-Identifier: GPL-3.0-or-later
// The station with no window and no display: its logic on the window in memory, its timers on
// the event loop of a plain QCoreApplication, everything a box would say on stderr.
#include <QCoreApplication>
#include <QTimer>
#include <iostream>
#include <string>

#include "audio/wav/raw_capture_device.h"
#include "audio/wav/wav_capture_device.h"
#include "process/way_out/way_out.h"
#include "programs/station/headless_window.h"
#include "programs/station/published_pictures.h"
#include "programs/station/service_notice.h"
#include "programs/station/station_run.h"
#include "programs/version.h"
#include "station/station.h"
#include "window/handler_guard.h"
#include "window/locale_date_time_format.h"

namespace tarnwick::app {

int RunHeadless(int argc, char** argv, StationRun& run) {
  const StationOptions& options = run.options;
  SoundDevices& sound = run.sound;
  QtWindowThread& windowThread = run.windowThread;
  // Qt Core only: no platform plugin is looked for, no display opened, no font database made.
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationVersion(
      QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())));
  HeadlessWindow window(std::cerr);
  const LocaleDateTimeFormat dateTimeFormat;
  Station station(window,
                  StationDevices{.capture = *sound.capture,
                                 .playback = *sound.playback,
                                 .serial = run.ptt,
                                 .clock = run.clock,
                                 .window = windowThread,
                                 .dateTimeFormat = &dateTimeFormat,
                                 .clockSync = &run.clockSync},
                  run.folder);
  station.KeepScheduleInSettings();
  if (options.ptt) station.OverridePtt(*options.ptt);
  if (options.callsign) station.OverrideCallsign(*options.callsign);
  window.Attach(station);
  windowThread.ShowErrorsIn(&window);
  // The devices that come and go are looked at twice a second, as with the window.
  QTimer supervision;
  supervision.setInterval(DeviceSupervisor::kTickMs);
  QObject::connect(&supervision, &QTimer::timeout, &supervision,
                   [&] { RunGuarded(window, [&] { station.SuperviseDevices(); }); });
  supervision.start();
  // A signal leaves by the way out, from the event loop; the exit code tells a script (and a
  // service manager) which signal it was.
  run.exitSignals.Watch(
      [&supervision](int signal) {
        QMetaObject::invokeMethod(
            &supervision, [signal] { QCoreApplication::exit(128 + signal); }, Qt::QueuedConnection);
      },
      kWayOut);
  // What a capture file or stream tells: its end (the station runs on, but nothing more will
  // arrive), and a raw stream's writer that pauses and goes on.
  if (auto* wav = dynamic_cast<WavCaptureDevice*>(sound.capture.get())) {
    wav->SetEndNotice([&windowThread, file = options.sound.captureWav](std::int64_t n) {
      windowThread.Post([file, n] {
        std::cerr << "tarnwick: end of the capture file '" << file << "' after " << n
                  << " blocks\n";
      });
    });
  }
  if (auto* raw = dynamic_cast<RawCaptureDevice*>(sound.capture.get())) {
    raw->SetEndNotice(
        [&windowThread, name = options.sound.captureRaw](std::int64_t n, const std::string& why) {
          windowThread.Post(
              [name, n, why] { std::cerr << "tarnwick: " << RawEndText(name, n, why) << "\n"; });
        });
    raw->SetPauseNotice(
        [&windowThread, name = options.sound.captureRaw](bool paused, double seconds) {
          windowThread.Post([name, paused, seconds] {
            std::cerr << "tarnwick: " << RawPauseText(name, paused, seconds) << "\n";
          });
        });
  }
  PublishedPictures pictures(
      options, run.grabSettings, station, station.Receive().Image2(), windowThread,
      options.serve ? &run.pageServer : nullptr,
      [](const std::string& text, bool) { std::cerr << "tarnwick: " << text << "\n"; });
  // Ready for a service manager once the first block is heard.
  ServiceNotice service;
  station.WatchSpectrum([&pictures, &service](const SpectrumRowArray& rows) {
    pictures.Heard(rows);
    service.Heard();
  });
  // The system clock's word, on stderr (said by the station) and on the page.
  station.WatchClock([&pictures](const ClockWatch::Word& word) { pictures.SetNote(word.note); });
  station.WatchStartUp([&] {
    pictures.StationStarted();
    service.Started();
    if (options.record) station.Button8Click();
  });
  window.Activate();
  const int exitCode = QCoreApplication::exec();
  service.Stopping();
  BeginWayOut(run.deadline, run.exitSignals, run.ptt, exitCode);
  pictures.AtExit(run.deadline);
  return exitCode;
}

}  // namespace tarnwick::app
