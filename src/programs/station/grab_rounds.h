// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "controls/window_thread.h"
#include "process/way_out/exit_deadline.h"
#include "programs/station/page_publisher.h"
#include "publish/grabs/grab_notice.h"
#include "publish/grabs/grab_period.h"
#include "publish/grabs/grab_worker.h"
#include "publish/pictures/picture_grabber.h"

namespace tarnwick::app {

// The station's grabs, from the window's thread to the disk and the page: the pixels are taken
// on the window's thread and handed to the worker, which encodes and saves them; its news comes
// back to the window's thread, where the page gets the pictures, the operator is told what
// could not be saved, and when saving works again, and what follows a grab is handed on.
class GrabRounds {
 public:
  // How a word reaches the operator: a box (which is also a line on stderr) for the first fault
  // of the run while the window is there, a line on stderr otherwise.
  using Say = std::function<void(const std::string& text, bool firstFault)>;
  // What follows a grab once it is over, on the window's thread: its news (the time its names
  // carry, the files written) and its pictures.
  using After = std::function<void(const GrabNews& over, const GrabPictures& pictures)>;

  // `grabber`, `windowThread` and `page` (none without the station's page) must outlive this.
  GrabRounds(PictureGrabber& grabber, GrabSaver saver, WindowThread& windowThread,
             PagePublisher* page, Say say);

  void SetAfter(After after) { after_ = std::move(after); }

  // The window's thread: takes the pictures of `period` and hands them on.
  void Grab(const GrabPeriod& period);
  // The window's thread: the pictures of the period under way so far, for the page alone
  // (nothing without one), so that it shows them from the start rather than after a period.
  void ShowOnPage(const GrabPeriod& soFar);
  // The way out, after the serial lines are lowered: the last grab into the folder (none
  // without one), of the period under way up to now, within a bound of its own apart from the
  // way out's, so that a slow disk neither cuts the sound devices' closing short nor holds the
  // exit up.
  void AtExit(ExitDeadline& deadline, const GrabPeriod& periodSoFar);

 private:
  void TakeNews();

  PictureGrabber& grabber_;
  bool saving_;
  PagePublisher* page_;
  Say say_;
  After after_;
  GrabNotice notice_;
  // The pictures of the grab being saved, for what follows it.
  GrabPictures pictures_;
  std::time_t picturesWhen_ = 0;
  // Work posted to the window's thread finds whether this is still there.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  GrabWorker worker_;
};

}  // namespace tarnwick::app
