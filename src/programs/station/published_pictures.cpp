// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/published_pictures.h"

#include <ctime>

namespace tarnwick::app {

namespace {

// Seconds since 1970, UTC, to the microsecond: when a block was heard, for the time scale of
// the waterfall, and when the period's grab is due.
double UtcNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

PublishedPictures::PublishedPictures(const StationOptions& options, const GrabSettings& settings,
                                     Station& station, const PixelSurface& hell,
                                     WindowThread& windowThread, PageServer* server,
                                     GrabRounds::Say say)
    : station_(station) {
  if (server != nullptr) {
    page_ = std::make_unique<PagePublisher>(*server, station.State());
    page_->SetDescription(settings.who);
  }
  if (!options.grabFolder.empty() || server != nullptr) {
    GrabPublishing::Setup setup{
        GrabSaver(options.grabFolder, options.grabKeepDays), options.grabEveryMinutes, settings.who,
        settings.stackPeriods,
        GrabSends::Setup{options.grabFolder, options.grabUpload, settings.credentials,
                         options.grabUploadAll, options.grabCommand}};
    grabs_ = std::make_unique<GrabPublishing>(std::move(setup), hell, station.State(), windowThread,
                                              page_.get(), std::move(say), UtcNow);
    // The deep view is published whether the window shows it or not.
    station.RunDeepViewAlways();
    grabs_->AddDeep(station.Receive().Deep(), options.grabQrss);
    station.WatchBlock([this](const AudioBlock& block) { grabs_->HeardBlock(block); });
    grabs_->Start();
  }
  if (page_) {
    // What the station is doing, every two seconds: a handful of lines, built on the window's
    // thread and handed over whole.
    statusTimer_.setInterval(2000);
    QObject::connect(&statusTimer_, &QTimer::timeout, &statusTimer_, [this] { page_->Publish(); });
    statusTimer_.start();
  }
}

void PublishedPictures::Heard(const SpectrumRowArray& rows) {
  if (grabs_) grabs_->Heard(rows, station_.State().HellRow);
}

void PublishedPictures::StationStarted() {
  if (!page_) return;
  // The page's first pictures, of the period so far, on their way before its first status.
  grabs_->StationStarted();
  page_->StationStarted();
}

void PublishedPictures::AtExit(ExitDeadline& deadline) {
  if (grabs_) grabs_->AtExit(deadline);
}

void PublishedPictures::SetNote(std::string line) {
  if (page_) page_->SetNote(std::move(line));
}

}  // namespace tarnwick::app
