// SPDX-License-Identifier: GPL-3.0-or-later
// A station program for the sound server test's way-out cases: the real station on the real
// sound card devices, with the program's own exit signals, deadline and way out, and a serial
// port whose line changes are written to a file the test reads after the process has gone.
// No window: its thread is played by this one, which serves posted work and the supervisor's
// looks until a signal says leave.
//
//   station_exit_probe FOLDER LINES
//
// FOLDER holds the configuration; the station transmits "TEST TEST TEST" as soon as a file
// named "tx-on" appears there, and says "transmitting" on stdout. LINES gets one line per
// change of the modem lines: "raise RTS", "lower DTR RTS" and so on.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "audio/setup/sound_setup.h"
#include "base/clock.h"
#include "controls/memory_controls.h"
#include "controls/memory_window_thread.h"
#include "keying/posix_serial_lines.h"
#include "keying/serial_system_calls.h"
#include "process/way_out/exit_deadline.h"
#include "process/way_out/exit_signals.h"
#include "process/way_out/way_out.h"
#include "station/station.h"

namespace {

using namespace tarnwick;

// A port that is always there, whose line changes go to a file as they happen; its lock file
// goes to the station's folder.
class LoggedPort final : public SerialSystemCalls {
 public:
  LoggedPort(const char* path, std::filesystem::path lockFolder)
      : log_(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644)),
        lockFolder_(std::move(lockFolder)) {}
  std::string DeviceNode(const std::string& path) override { return path; }
  std::filesystem::path LockFolder() override { return lockFolder_; }
  int FileMode(const char*, mode_t* mode) override {
    *mode = S_IFCHR | 0660;
    return 0;
  }
  int OpenedFileMode(int, mode_t* mode) override {
    *mode = S_IFCHR | 0660;
    return 0;
  }
  int Open(const char*, int) override { return 7; }
  int Lock(int, int) override { return 0; }
  int ModemLines(int, unsigned long request, int lines) override {
    if (request == TIOCMGET) return 0;
    std::string line = request == TIOCMBIS ? "raise" : "lower";
    if (lines & TIOCM_DTR) line += " DTR";
    if (lines & TIOCM_RTS) line += " RTS";
    line += "\n";
    [[maybe_unused]] const ssize_t n = ::write(log_, line.data(), line.size());
    return 0;
  }
  bool IsTerminal(int) override { return true; }
  int Exclusive(int, unsigned long) override { return 0; }
  int GetAttributes(int, termios* settings) override {
    *settings = termios{};
    settings->c_cflag = HUPCL;
    return 0;
  }
  int SetAttributes(int, int, const termios*) override { return 0; }
  int Close(int) override { return 0; }

 private:
  int log_;
  std::filesystem::path lockFolder_;
};

}  // namespace

int main(int argc, char** argv) {
  ExitDeadline deadline;
  ExitSignals exitSignals(deadline);
  if (argc != 3) return 2;
  const std::filesystem::path folder = argv[1];
  SoundDevices sound = MakeSoundDevices(SoundOptions{});
  LoggedPort port(argv[2], folder);
  PosixSerialLines serial(port);
  deadline.SetLastAct([&serial] { serial.LowerLinesNow(); });
  MemoryControls controls;
  controls.EchoMessageBoxes(std::cerr, "tarnwick: ");
  MemoryWindowThread window;
  SystemClock clock;
  std::atomic<int> leave{0};
  int status = 0;
  {
    Station station(controls,
                    StationDevices{*sound.capture, *sound.playback, serial, clock, window}, folder);
    exitSignals.Watch([&leave](int signal) { leave = signal; }, kWayOut);
    station.FormActivate();
    std::cout << "ready" << std::endl;
    bool sent = false;
    auto nextLook = std::chrono::steady_clock::now();
    while (leave == 0) {
      window.RunPending();
      if (!sent && std::filesystem::exists(folder / "tx-on")) {
        controls.InsertText(Component::Memo1, "TEST TEST TEST");
        station.Button4Click();
        sent = true;
        std::cout << (station.State().TxActive ? "transmitting" : "not transmitting") << std::endl;
      }
      if (std::chrono::steady_clock::now() >= nextLook) {
        station.SuperviseDevices();
        nextLook += std::chrono::milliseconds(DeviceSupervisor::kTickMs);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    status = 128 + leave;
    BeginWayOut(deadline, exitSignals, serial, status);
  }
  return status;
}
