#include "publish/pictures/picture_grabber.h"

#include <QBuffer>
#include <QImage>

#include "publish/grabs/band_waterfall.h"
#include "publish/grabs/grab_scales.h"
#include "publish/pictures/grab_pictures.h"
#include "receiver/receiver.h"

namespace tarnwick {

namespace {

// The Hell display holds 521 columns of 14 blocks: about 45 minutes.
constexpr double kHellSpanSeconds =
    double{Receiver::kHellWidth} * kHellCellHeight * kBlockLength / kSampleRate;
// Labels of the time scale at least this far apart.
constexpr int kTimeLabelSpacing = 64;

std::shared_ptr<const std::string> PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::make_shared<const std::string>(bytes.constData(),
                                             static_cast<std::size_t>(bytes.size()));
}

}  // namespace

PictureGrabber::PictureGrabber(const PixelSurface& hell, const BandHistory& band,
                               const StationState& state, double periodMinutes, Now now)
    : hell_(hell),
      band_(band),
      state_(state),
      periodSeconds_(periodMinutes * 60.0),
      now_(std::move(now)) {}

GrabJob PictureGrabber::Take() const {
  const std::time_t when = now_();
  const auto to = static_cast<double>(when);
  const int first = band_.FirstAfter(to - periodSeconds_);
  const int columns = band_.Count() - first;
  PixelSurface waterfall(columns, kWaterfallHeight);
  PaintBandWaterfall(state_, band_, first, waterfall);
  const double from = columns > 0 ? std::min(band_.TimeAt(first), to) : to;

  const Tuning dial = TuningOf(state_);
  QImage hell =
      HellGrabImage(hell_, GrabCaption(state_.Callsign, dial, "Hell", to - kHellSpanSeconds, to),
                    HellChannelMarks(dial));
  QImage band = WaterfallGrabImage(
      waterfall, GrabCaption(state_.Callsign, dial, "waterfall", from, to),
      WaterfallFrequencyMarks(dial), WaterfallTimeMarks(band_, first, kTimeLabelSpacing));
  // The images are this job's alone: nothing else holds a reference that could change them
  // while the worker reads them.
  return GrabJob{when, [hell = std::move(hell), band = std::move(band)] {
                   return GrabPictures{{"hell", PngOf(hell)}, {"waterfall", PngOf(band)}};
                 }};
}

}  // namespace tarnwick
