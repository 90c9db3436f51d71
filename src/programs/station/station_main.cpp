// The station: the window, the sound card (or WAV files), the serial port and the clock.
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "audio/setup/sound_setup.h"
#include "audio/wav/wav_capture_device.h"
#include "base/clock.h"
#include "keying/hamlib_lines.h"
#include "keying/posix_serial_lines.h"
#include "keying/ptt_lines.h"
#include "keying/serial_port_list.h"
#include "process/stderr/stderr_guard.h"
#include "process/way_out/exit_deadline.h"
#include "process/way_out/exit_signals.h"
#include "process/way_out/way_out.h"
#include "programs/station/display_check.h"
#include "programs/station/grab_publishing.h"
#include "programs/station/grab_settings.h"
#include "programs/station/kept_sound_devices.h"
#include "programs/station/page_publisher.h"
#include "programs/station/station_options.h"
#include "programs/version.h"
#include "publish/page/page_server.h"
#include "station/station.h"
#include "window/handler_guard.h"
#include "window/handler_table.h"
#include "window/image_view.h"
#include "window/locale_date_time_format.h"
#include "window/main_window.h"
#include "window/qt_window_thread.h"
#include "window/startup_report.h"
#include "window/window_font.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "tarnwick: " << message << "\n";
  return 2;
}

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

// The end of a capture file, told where the operator looks: the station runs on, but nothing
// more will arrive.
void ReportCaptureEnd(tarnwick::MainWindow& window, const std::string& file, std::int64_t blocks) {
  std::cerr << "tarnwick: end of the capture file '" << file << "' after " << blocks << " blocks\n";
  window.setWindowTitle(window.windowTitle() + QStringLiteral(" - end of ") +
                        QString::fromStdString(std::filesystem::path(file).filename().string()));
}

// Seconds since 1970, UTC, to the microsecond: when a block was heard, for the time scale of
// the waterfall.
double UtcNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A fault of the grabs is a box the first time (which leaves the same line on stderr) and a line
// on stderr after: an unattended station must not pile up boxes for a full disk.
void SayOfGrabs(tarnwick::MainWindow& window, const std::string& text, bool firstFault) {
  if (firstFault && window.isVisible()) {
    window.MessageBox(tarnwick::kStationTitle, text);
  } else {
    std::cerr << "tarnwick: " << text << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarnwick;
  // First of all: from here to the last instant an exit signal ends the process, whatever the
  // process is doing (waiting for a capture FIFO's writer, or for a sound server). Before any
  // other thread starts, so that the sound system's threads inherit the signals' block.
  ExitDeadline deadline;
  ExitSignals exitSignals(deadline);
  // Next, before any library is started: stderr, which nobody may read for days, made unable to
  // fill the disk or to stop the station. Its threads, too, inherit the exit signals' block.
  app::StderrGuard stderrGuard(STDERR_FILENO, std::cerr, app::GuardEnd::KeepToExit);
  const app::ParsedOptions parsed = app::ParseStationOptions(argc - 1, argv + 1);
  if (!parsed.error.empty()) return Fail(parsed.error + " (try --help)");
  const app::StationOptions& options = parsed.options;
  if (options.help) {
    std::cout << app::kStationUsage;
    return 0;
  }
  if (options.version) {
    std::cout << "tarnwick " << kVersion << "\n";
    return 0;
  }
  if (options.listDevices) {
    ListSoundDevices(std::cout);
    return 0;
  }

  std::error_code ec;
  std::filesystem::path folder = options.folder;
  if (folder.empty() && options.desktop) {
    folder = app::DesktopFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) return Fail("--desktop: neither XDG_DATA_HOME nor HOME is set");
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail("cannot make the folder '" + folder.string() + "': " + ec.message());
  }
  if (folder.empty()) folder = std::filesystem::current_path(ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    return Fail("no such folder '" + folder.string() + "'");
  }

  if (!options.grabFolder.empty() && !std::filesystem::is_directory(options.grabFolder, ec)) {
    return Fail("--grab: no such folder '" + options.grabFolder + "'");
  }
  // Who and where for the captions and the page, the stack, and what proves the station to
  // the server it uploads to: from the settings file, read once here.
  std::vector<std::string> grabNotes;
  const app::GrabSettings grabSettings =
      app::ReadGrabSettings(folder, std::getenv("HOME") ? std::getenv("HOME") : "", grabNotes);
  for (const std::string& note : grabNotes) std::cerr << "tarnwick: " << note << "\n";
  if (options.grabUpload) {
    std::string error;
    if (!CheckUploadCredentials(*options.grabUpload, grabSettings.credentials, error)) {
      return Fail(error);
    }
  }

  // Qt, with no display to open, aborts the program: said plainly instead, before Qt is asked.
  const std::string noDisplay = app::NoDisplayReason(
      app::DisplayEnvironment{std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                              std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")},
      app::XServerAnswers);
  if (!noDisplay.empty()) {
    std::cerr << "tarnwick: " << noDisplay << "\n";
    return 1;
  }

  // The page is served from a thread of its own, started before anything else so that a port
  // in use stops the station before it opens the sound card.
  PageServer pageServer;
  if (options.serve) {
    std::string error;
    if (!pageServer.Start(*options.serve, error)) return Fail(error);
    std::cerr << "tarnwick: the station's page is at " << pageServer.Url() << "\n";
  }

  // The sound card devices chosen and kept in the settings, unless the command line names
  // others for this run.
  SoundOptions soundOptions = options.sound;
  if (std::string error; !app::UseKeptSoundDevices(folder, soundOptions, error)) {
    std::cerr << "tarnwick: " << error << "\n";
  }
  SoundDevices sound = MakeSoundDevices(soundOptions);
  if (!sound.error.empty()) return Fail(sound.error);
  for (const std::string& note : sound.notes) std::cerr << "tarnwick: " << note << "\n";
  PosixSerialLines serialPort;
  HamlibLines rig;
  PttLines serial(serialPort, rig);
  // However the process ends, it does not leave the transmitter keyed. (A rig through Hamlib
  // cannot be unkeyed without waiting for it; the way out lets it go within its bound first.)
  deadline.SetLastAct([&serialPort] { serialPort.LowerLinesNow(); });
  SystemClock clock;
  QtWindowThread windowThread;

  int exitCode = 0;
  {
    // Every block redraws a few small parts of the window. Through the X server's shared
    // memory, Qt waits for the server before it draws into a part the server may still be
    // reading, a round trip and a wake-up of its X thread for each block; sent as plain
    // requests those few pixels cost a copy and nothing more. (Any value of the variable,
    // the operator's too, turns shared memory off.)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication application(argc, argv);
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
    Station station(window,
                    StationDevices{*sound.capture, *sound.playback, serial, clock, windowThread,
                                   &dateTimeFormat},
                    folder);
    station.KeepScheduleInSettings();
    station.KeepDisplaysInSettings();
    if (options.ptt) station.OverridePtt(*options.ptt);
    if (options.callsign) station.OverrideCallsign(*options.callsign);
    station.WatchDial([&window](double hertz) { window.ShowDial(hertz); });
    WireStation(window, station);
    WirePttDialog(window, station, [session = sound.session.get()] {
      return PttDialogLists{ListSerialPorts("/"), SoundDeviceNames(session, SoundDirection::Input),
                            SoundDeviceNames(session, SoundDirection::Output)};
    });
    windowThread.ShowErrorsIn(&window);
    // The devices that come and go are looked at twice a second.
    QTimer supervision;
    supervision.setInterval(DeviceSupervisor::kTickMs);
    QObject::connect(&supervision, &QTimer::timeout, &window,
                     [&] { RunGuarded(window, [&] { station.SuperviseDevices(); }); });
    supervision.start();
    // A signal leaves as Exit does, from the window's thread; the exit code tells a script
    // which signal it was.
    exitSignals.Watch(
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
    if (auto* wav = dynamic_cast<WavCaptureDevice*>(sound.capture.get())) {
      wav->SetEndNotice([&window, &windowThread, file = options.sound.captureWav](std::int64_t n) {
        windowThread.Post([&window, file, n] { ReportCaptureEnd(window, file, n); });
      });
    }
    // The pictures, for the folder and for the page, grabbed at the end of each period by the
    // clock from what the station hears block by block, and what goes out after each grab.
    std::unique_ptr<app::PagePublisher> page;
    std::unique_ptr<app::GrabPublishing> grabs;
    QTimer statusTimer;
    if (options.serve) {
      page = std::make_unique<app::PagePublisher>(pageServer, station.State());
      page->SetDescription(grabSettings.who);
    }
    if (!options.grabFolder.empty() || options.serve) {
      app::GrabPublishing::Setup setup{
          GrabSaver(options.grabFolder, options.grabKeepDays), options.grabEveryMinutes,
          grabSettings.who, grabSettings.stackPeriods,
          app::GrabSends::Setup{options.grabFolder, options.grabUpload, grabSettings.credentials,
                                options.grabUploadAll, options.grabCommand}};
      grabs = std::make_unique<app::GrabPublishing>(
          std::move(setup), *window.ImageOf(Component::Image2)->Surface(), station.State(),
          windowThread, page.get(),
          [&window](const std::string& text, bool firstFault) {
            SayOfGrabs(window, text, firstFault);
          },
          UtcNow);
      station.WatchSpectrum([&grabs, &station](const SpectrumRowArray& rows) {
        grabs->Heard(rows, station.State().HellRow);
      });
      // The deep view is published whether the window shows it or not.
      station.RunDeepViewAlways();
      grabs->AddDeep(station.Receive().Deep(), options.grabQrss);
      station.WatchBlock([&grabs](const AudioBlock& block) { grabs->HeardBlock(block); });
      grabs->Start();
    }
    if (options.serve) {
      // What the station is doing, every two seconds: a handful of lines, built on the window's
      // thread and handed over whole.
      statusTimer.setInterval(2000);
      QObject::connect(&statusTimer, &QTimer::timeout, &window, [&] { page->Publish(); });
      statusTimer.start();
      station.WatchStartUp([&page] { page->StationStarted(); });
    }
    const StartupReport startupReport(window);
    ShowMaximised(window);
    exitCode = QApplication::exec();
    BeginWayOut(deadline, exitSignals, serial, exitCode);
    if (grabs) grabs->AtExit(deadline);
    // The station's streams close the sound devices as they go, so no device thread reports
    // into a station that is gone; the devices themselves outlive it. A device that does not
    // answer is left behind rather than waited for.
  }
  // Transmitted audio that never reached its file is a job that failed, not a mistake in the
  // command line.
  if (const std::string lost = sound.playback->LostAudio(); !lost.empty()) {
    std::cerr << "tarnwick: " << lost << "\n";
    return 1;
  }
  return exitCode;
}
