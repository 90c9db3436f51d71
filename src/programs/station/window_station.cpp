// SPDX-License-Identifier: GPL-3.0-or-later
// The station with its window: the window, the sound card (or WAV files), the serial port and
// the clock.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <iostream>
#include <string>
#include <vector>

#include "keying/rig_models.h"
#include "keying/serial_port_list.h"
#include "process/way_out/way_out.h"
#include "programs/station/capture_notices.h"
#include "programs/station/published_pictures.h"
#include "programs/station/service_notice.h"
#include "programs/station/station_run.h"
#include "programs/version.h"
#include "station/station.h"
#include "window/handler_guard.h"
#include "window/handler_table.h"
#include "window/image_view.h"
#include "window/locale_date_time_format.h"
#include "window/main_window.h"
#include "window/scaled_style.h"
#include "window/set_up_assistant.h"
#include "window/startup_report.h"
#include "window/window_font.h"

namespace tarnwick::app {

namespace {

// The window starts maximised. A window manager does that on request; on a bare X server
// nobody does, and after a second the station fills the screen itself.
void ShowMaximised(QWidget& window) {
  window.showMaximized();
  QTimer::singleShot(1000, &window, [&window] {
    const QRect screen = window.screen()->availableGeometry();
    if (window.isVisible() && !window.frameGeometry().contains(screen.adjusted(8, 8, -8, -8))) {
      window.setGeometry(screen);
    }
  });
}

// A fault of the grabs is a box the first time (which leaves the same line on stderr) and a line
// on stderr after: an unattended station must not pile up boxes for a full disk.
void SayOfGrabs(MainWindow& window, const std::string& text, bool firstFault) {
  if (firstFault && window.isVisible()) {
    window.MessageBox(kStationTitle, text);
  } else {
    std::cerr << "tarnwick: " << text << "\n";
  }
}

// The sound devices present, each with a word of what it is.
std::vector<SoundDeviceEntry> DescribedDevices(PortAudioSession* session,
                                               SoundDirection direction) {
  std::vector<SoundDeviceEntry> devices;
  for (std::string& name : SoundDeviceNames(session, direction)) {
    std::string description = SoundDeviceDescription(name);
    devices.push_back({std::move(name), std::move(description)});
  }
  return devices;
}

}  // namespace

int RunWithWindow(int argc, char** argv, StationRun& run) {
  const StationOptions& options = run.options;
  SoundDevices& sound = run.sound;
  QtWindowThread& windowThread = run.windowThread;
  // Every block redraws a few small parts of the window. Through the X server's shared
  // memory, Qt waits for the server before it draws into a part the server may still be
  // reading, a round trip and a wake-up of its X thread for each block; sent as plain
  // requests those few pixels cost a copy and nothing more. (Any value of the variable,
  // the operator's too, turns shared memory off.)
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication application(argc, argv);
  // The style's own pixels grow with the window's text (window/scaled_style.h).
  QApplication::setStyle(new ScaledStyle);
  // Told in the window's About box; the caption keeps the layout's own.
  QApplication::setApplicationVersion(
      QString::fromLatin1(kVersion.data(), static_cast<qsizetype>(kVersion.size())));
  MainWindow window;
  // The font system puts another face in for a missing one without a word; the operator
  // would see only captions that overrun their places.
  if (const std::string note = WindowFontNote(); !note.empty()) {
    std::cerr << "tarnwick: " << note << "\n";
  }
  const LocaleDateTimeFormat dateTimeFormat;
  // Every rig model Hamlib has, for the PTT dialog and the set-up assistant: listed before the
  // station opens any rig.
  const std::vector<RigModel> rigModels = ListRigModels();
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
  station.KeepDisplaysInSettings();
  if (options.ptt) station.OverridePtt(*options.ptt);
  if (options.callsign) station.OverrideCallsign(*options.callsign);
  WireStation(window, station);
  const auto presentLists = [session = sound.session.get(), &rigModels] {
    return PttDialogLists{ListSerialPorts("/"), DescribedDevices(session, SoundDirection::Input),
                          DescribedDevices(session, SoundDirection::Output), rigModels};
  };
  WirePttDialog(window, station, presentLists);
  WireSetUpAssistant(window, station, presentLists);
  windowThread.ShowErrorsIn(&window);
  // The devices that come and go are looked at twice a second.
  QTimer supervision;
  supervision.setInterval(DeviceSupervisor::kTickMs);
  QObject::connect(&supervision, &QTimer::timeout, &window,
                   [&] { RunGuarded(window, [&] { station.SuperviseDevices(); }); });
  supervision.start();
  // A signal leaves as Exit does, from the window's thread; the exit code tells a script
  // which signal it was.
  run.exitSignals.Watch(
      [&window](int signal) {
        QMetaObject::invokeMethod(
            &window,
            [&window, signal] {
              window.close();
              QCoreApplication::exit(128 + signal);
            },
            Qt::QueuedConnection);
      },
      kWayOut);
  window.SetZoom(options.scale);
  WatchCaptureSource(*sound.capture, options.sound, window, windowThread);
  // The pictures, for the folder and for the page: the band heard over the grab period,
  // block by block, and the Hell display as it stands.
  PublishedPictures pictures(options, run.grabSettings, station, station.Receive().Image2(),
                             windowThread, options.serve ? &run.pageServer : nullptr,
                             [&window](const std::string& text, bool firstFault) {
                               SayOfGrabs(window, text, firstFault);
                             });
  // Ready for a service manager once the first block is heard.
  ServiceNotice service;
  station.WatchSpectrum([&pictures, &service](const SpectrumRowArray& rows) {
    pictures.Heard(rows);
    service.Heard();
  });
  // The system clock's word: in the strip at the top while it is not to be trusted, and on
  // the page always.
  station.WatchClock([&window, &pictures](const ClockWatch::Word& word) {
    const bool trusted = word.verdict == ClockWatch::Verdict::Synchronised;
    window.ShowClockNote(trusted ? std::string() : word.note, word.line);
    pictures.SetNote(word.note);
  });
  station.WatchStartUp([&] {
    pictures.StationStarted();
    service.Started();
    if (options.record) station.Button8Click();
  });
  const StartupReport startupReport(window);
  ShowMaximised(window);
  const int exitCode = QApplication::exec();
  service.Stopping();
  BeginWayOut(run.deadline, run.exitSignals, run.ptt, exitCode);
  pictures.AtExit(run.deadline);
  // The station's streams close the sound devices as they go, so no device thread reports
  // into a station that is gone; the devices themselves outlive it. A device that does not
  // answer is left behind rather than waited for.
  return exitCode;
}

}  // namespace tarnwick::app
