#include "ui/picture_grabber.h"

#include <QBuffer>

#include "core/replacing_file.h"
#include "receiver/band_waterfall.h"
#include "receiver/grab_scales.h"
#include "receiver/receiver.h"
#include "ui/grab_names.h"
#include "ui/grab_pictures.h"

namespace tarnwick {

namespace {

// The Hell display holds 521 columns of 14 blocks: about 45 minutes.
constexpr double kHellSpanSeconds =
    double{Receiver::kHellWidth} * kHellCellHeight * kBlockLength / kSampleRate;
// Labels of the time scale at least this far apart.
constexpr int kTimeLabelSpacing = 64;

QByteArray PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

PictureGrabber::PictureGrabber(std::filesystem::path folder, const PixelSurface& hell,
                               const BandHistory& band, const StationState& state,
                               double periodMinutes, Now now)
    : folder_(std::move(folder)),
      hell_(hell),
      band_(band),
      state_(state),
      periodSeconds_(periodMinutes * 60.0),
      now_(std::move(now)) {}

bool PictureGrabber::GrabNow() {
  const std::time_t when = now_();
  const auto to = static_cast<double>(when);
  const int first = band_.FirstAfter(to - periodSeconds_);
  const int columns = band_.Count() - first;
  PixelSurface waterfall(columns, kWaterfallHeight);
  PaintBandWaterfall(state_, band_, first, waterfall);
  const double from = columns > 0 ? std::min(band_.TimeAt(first), to) : to;

  const double dial = state_.DialFrequencyHz;
  const QImage hell =
      HellGrabImage(hell_, GrabCaption(state_.Callsign, dial, "Hell", to - kHellSpanSeconds, to),
                    HellChannelMarks(dial));
  const QImage band = WaterfallGrabImage(
      waterfall, GrabCaption(state_.Callsign, dial, "waterfall", from, to),
      WaterfallFrequencyMarks(dial), WaterfallTimeMarks(band_, first, kTimeLabelSpacing));
  latest_ = GrabbedPictures{when, PngOf(hell), PngOf(band)};

  error_.clear();
  if (folder_.empty()) return true;
  // The time-named pictures first: a failure there leaves the latest ones as they were.
  bool saved = Save(latest_.hellPng, GrabFileName(when, "hell")) &&
               Save(latest_.waterfallPng, GrabFileName(when, "waterfall"));
  saved = saved && Save(latest_.hellPng, LatestFileName("hell")) &&
          Save(latest_.waterfallPng, LatestFileName("waterfall"));
  if (keepDays_ > 0.0) {
    std::string pruneError;
    RemoveOldGrabs(folder_, keepDays_, when, pruneError);
    if (saved && !pruneError.empty()) {
      error_ = pruneError;
      saved = false;
    }
  }
  return saved;
}

bool PictureGrabber::Save(const QByteArray& png, const std::string& name) {
  ReplacingFile file;
  if (!file.Open(folder_ / name, ReplacingFile::Target::RegularFileOnly) ||
      !file.Write(png.constData(), static_cast<std::size_t>(png.size())) || !file.Commit()) {
    error_ = file.Error();
    return false;
  }
  return true;
}

}  // namespace tarnwick
