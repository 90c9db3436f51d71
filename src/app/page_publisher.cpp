#include "app/page_publisher.h"

#include "web/station_page.h"

namespace tarnwick::app {

void PagePublisher::TakePictures(const GrabbedPictures& pictures) {
  if (pictures.when == 0) return;
  picturesUtc_ = pictures.when;
  hellPng_ = std::make_shared<const std::string>(pictures.hellPng.constData(),
                                                 static_cast<std::size_t>(pictures.hellPng.size()));
  waterfallPng_ = std::make_shared<const std::string>(
      pictures.waterfallPng.constData(), static_cast<std::size_t>(pictures.waterfallPng.size()));
}

void PagePublisher::StationStarted() {
  started_ = true;
  Publish();
}

void PagePublisher::Publish() {
  if (!started_) return;
  auto content = std::make_shared<PageContent>();
  const std::vector<std::string> lines = StatusLines(state_, picturesUtc_);
  content->status = StatusText(lines);
  content->page =
      PageHtml(state_, lines, picturesUtc_, hellPng_ ? PngSize(*hellPng_) : PagePicture{},
               waterfallPng_ ? PngSize(*waterfallPng_) : PagePicture{}, kRefreshSeconds);
  content->hellPng = hellPng_;
  content->waterfallPng = waterfallPng_;
  server_.Publish(std::move(content));
}

}  // namespace tarnwick::app
