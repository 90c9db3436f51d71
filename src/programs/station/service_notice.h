// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <chrono>

namespace tarnwick::app {

// What the service manager hears of the station (systemd's Type=notify, through sd_notify):
// ready once the station receives, that is once its first block of audio has been analysed,
// and stopping when it takes its way out. A station whose sound card is not there yet still
// runs, and takes the card up when it comes: such a station is told ready after
// kReadyWithoutAudio all the same, with a status that says it waits for its input, rather than
// be ended by the manager as a start that never finished. Started by anything else (no
// NOTIFY_SOCKET), nothing is sent.
class ServiceNotice {
 public:
  static constexpr std::chrono::seconds kReadyWithoutAudio{20};

  ServiceNotice();
  // Start-up has run: the wait for the first block begins.
  void Started();
  // A block has been analysed.
  void Heard();
  void Stopping();

 private:
  void Ready(const char* status);

  QTimer fallback_;
  bool ready_ = false;
};

}  // namespace tarnwick::app
