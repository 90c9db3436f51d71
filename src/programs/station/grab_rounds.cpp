// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/grab_rounds.h"

#include <iostream>

#include "process/way_out/way_out.h"

namespace tarnwick::app {

GrabRounds::GrabRounds(PictureGrabber& grabber, GrabSaver saver, WindowThread& windowThread,
                       PagePublisher* page, Say say)
    : grabber_(grabber),
      saving_(!saver.Folder().empty()),
      page_(page),
      say_(std::move(say)),
      worker_(std::move(saver), [&windowThread, alive = std::weak_ptr<int>(alive_), this] {
        windowThread.Post([alive, this] {
          if (alive.lock()) TakeNews();
        });
      }) {}

void GrabRounds::Grab(const GrabPeriod& period) {
  worker_.Queue(grabber_.Take(period));
}

void GrabRounds::ShowOnPage(const GrabPeriod& soFar) {
  if (page_ != nullptr) worker_.Queue(grabber_.TakeForPage(soFar));
}

void GrabRounds::TakeNews() {
  for (const GrabNews& news : worker_.TakeNews()) {
    if (!news.pictures.empty()) {
      pictures_ = news.pictures;
      picturesWhen_ = news.when;
      if (page_ != nullptr) {
        page_->TakePictures(news.when, news.pictures);
        page_->Publish();
      }
    }
    if (!news.over) continue;
    const GrabNotice::Word word = notice_.Over(news.error);
    if (!word.text.empty()) say_(word.text, word.firstFault);
    // A grab dropped before it was encoded has no pictures to send.
    if (news.named == 0 || news.when != picturesWhen_ || pictures_.empty()) continue;
    if (after_) after_(news, pictures_);
    pictures_.clear();
  }
}

void GrabRounds::AtExit(ExitDeadline& deadline, const GrabPeriod& periodSoFar) {
  if (saving_) Grab(periodSoFar);
  deadline.Hold(kPicturesAtExit);
  // Short of the hold's own end by enough to say what was given up.
  const std::string givenUp = worker_.Finish(kPicturesAtExit - kPicturesAtExitMargin);
  deadline.Release();
  TakeNews();
  if (!givenUp.empty()) say_("Cannot save the pictures: " + givenUp, false);
}

}  // namespace tarnwick::app
