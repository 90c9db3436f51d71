// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/page_publisher.h"

#include "publish/page/station_page.h"

namespace tarnwick::app {

void PagePublisher::TakePictures(std::time_t when, const GrabPictures& pictures) {
  if (when == 0) return;
  picturesUtc_ = when;
  for (const GrabPicture& picture : pictures) {
    if (picture.what == "hell") hellPng_ = picture.png;
    if (picture.what == "waterfall") waterfallPng_ = picture.png;
    if (picture.what == "deep") deepPng_ = picture.png;
  }
}

void PagePublisher::StationStarted() {
  started_ = true;
  Publish();
}

void PagePublisher::Publish() {
  if (!started_) return;
  auto content = std::make_shared<PageContent>();
  std::vector<std::string> lines = StatusLines(state_, picturesUtc_, who_);
  if (!note_.empty()) lines.push_back(note_);
  content->status = StatusText(lines);
  content->page =
      PageHtml(state_, lines, picturesUtc_, hellPng_ ? PngSize(*hellPng_) : PagePicture{},
               waterfallPng_ ? PngSize(*waterfallPng_) : PagePicture{}, kRefreshSeconds,
               deepPng_ ? PngSize(*deepPng_) : PagePicture{});
  content->hellPng = hellPng_;
  content->waterfallPng = waterfallPng_;
  content->deepPng = deepPng_;
  server_.Publish(std::move(content));
}

}  // namespace tarnwick::app
