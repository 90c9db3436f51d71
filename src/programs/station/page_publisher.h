// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "publish/grabs/grab_saver.h"
#include "publish/page/page_server.h"
#include "state/station_description.h"
#include "state/station_state.h"

namespace tarnwick::app {

// Hands the station's page its content, on the window's thread: the newest grab's pictures
// when they are made, and the status as it stands whenever Publish is called. Each publication
// is one whole PageContent swapped in; the pictures' bytes are shared, not copied, between
// publications. Nothing is published before the station has started: until its settings are
// read the state holds no callsign, no armed slot, nothing that is the station's own, and the
// page says it is starting instead.
class PagePublisher {
 public:
  static constexpr int kRefreshSeconds = 30;

  PagePublisher(PageServer& server, const StationState& state) : server_(server), state_(state) {}

  // Who is listening and where, for the status.
  void SetDescription(StationDescription who) { who_ = std::move(who); }
  // The pictures of the grab at `when` (UTC).
  void TakePictures(std::time_t when, const GrabPictures& pictures);
  // From the station's start-up on, Publish publishes; the first publication is made here.
  void StationStarted();
  void Publish();
  // A line of the station program's own below the state's (the system clock's word), empty for
  // none; published with the next status.
  void SetNote(std::string line) { note_ = std::move(line); }

 private:
  PageServer& server_;
  const StationState& state_;
  StationDescription who_;
  bool started_ = false;
  std::string note_;
  std::time_t picturesUtc_ = 0;
  std::shared_ptr<const std::string> hellPng_;
  std::shared_ptr<const std::string> waterfallPng_;
  std::shared_ptr<const std::string> deepPng_;
};

}  // namespace tarnwick::app
