// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/service_notice.h"

#include <systemd/sd-daemon.h>

#include <string>

namespace tarnwick::app {

// Reports readiness to systemd on whichever comes first, the first analysed block or the end of a
// single-shot wait, and reports stopping separately; ready_ settles that race for both paths.
ServiceNotice::ServiceNotice() {
  fallback_.setSingleShot(true);
  fallback_.setInterval(kReadyWithoutAudio);
  QObject::connect(&fallback_, &QTimer::timeout, &fallback_,
                   [this] { Ready("Started; no audio input yet, tried every 3 s"); });
}

void ServiceNotice::Started() {
  if (!ready_) fallback_.start();
}

void ServiceNotice::Heard() {
  if (ready_) return;
  fallback_.stop();
  Ready("Receiving");
}

void ServiceNotice::Stopping() {
  sd_notify(0, "STOPPING=1\nSTATUS=Stopping");
}

void ServiceNotice::Ready(const char* status) {
  // Set before sending, so later blocks and a late Started() do nothing.
  ready_ = true;
  const std::string message = std::string("READY=1\nSTATUS=") + status;
  sd_notify(0, message.c_str());
}

}  // namespace tarnwick::app
