#include "programs/station/published_pictures.h"

#include <chrono>
#include <cstdint>
#include <ctime>

namespace tarnwick::app {

namespace {

// Seconds since 1970, UTC, to the microsecond: when a block was heard, for the time scale of
// the waterfall.
double UtcNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

PublishedPictures::PublishedPictures(const StationOptions& options, Station& station,
                                     const PixelSurface& hell, WindowThread& windowThread,
                                     PageServer* server, GrabRounds::Say say) {
  if (server != nullptr) page_ = std::make_unique<PagePublisher>(*server, station.State());
  if (!options.grabFolder.empty() || server != nullptr) {
    band_ = std::make_unique<BandHistory>(BandHistory::ForPeriod(options.grabEveryMinutes));
    grabber_ = std::make_unique<PictureGrabber>(
        hell, *band_, station.State(), options.grabEveryMinutes, [] { return std::time(nullptr); });
    grabs_ =
        std::make_unique<GrabRounds>(*grabber_, GrabSaver(options.grabFolder, options.grabKeepDays),
                                     windowThread, page_.get(), std::move(say));
    grabTimer_.setInterval(
        std::chrono::milliseconds(static_cast<std::int64_t>(options.grabEveryMinutes * 60000.0)));
    QObject::connect(&grabTimer_, &QTimer::timeout, &grabTimer_, [this] { grabs_->Grab(); });
    grabTimer_.start();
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
  if (band_) band_->Add(rows, UtcNow());
}

void PublishedPictures::StationStarted() {
  if (page_) page_->StationStarted();
}

void PublishedPictures::AtExit(ExitDeadline& deadline) {
  if (grabs_) grabs_->AtExit(deadline);
}

void PublishedPictures::SetNote(std::string line) {
  if (page_) page_->SetNote(std::move(line));
}

}  // namespace tarnwick::app
