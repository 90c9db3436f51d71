#include "publish/pictures/picture_grabber.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>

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
      band_(&band),
      state_(state),
      periodSeconds_(periodMinutes * 60.0),
      now_(std::move(now)) {}

PictureGrabber::PictureGrabber(const PixelSurface& hell, const PixelSurface& deep,
                               FineWaterfall waterfall, const StationState& state,
                               double periodMinutes, Now now)
    : hell_(hell),
      deep_(&deep),
      fine_(waterfall),
      state_(state),
      periodSeconds_(periodMinutes * 60.0),
      now_(std::move(now)) {}

GrabJob PictureGrabber::Take() const {
  const std::time_t when = now_();
  const auto to = static_cast<double>(when);
  const double dial = state_.DialFrequencyHz;
  QImage band;
  if (fine_) {
    const LineHistory& history = fine_->history;
    const int first = history.FirstAfter(to - periodSeconds_);
    const int columns = history.Count() - first;
    PixelSurface waterfall(columns, fine_->height);
    PaintLineWaterfall(history, first, fine_->layout, fine_->looks, waterfall);
    const double from = columns > 0 ? std::min(history.TimeAt(first), to) : to;
    char what[48];
    std::snprintf(what, sizeof what, "waterfall %.2f Hz", fine_->lineHz);
    band = WaterfallGrabImage(waterfall, GrabCaption(state_.Callsign, dial, what, from, to),
                              WaterfallFrequencyMarks(dial, fine_->height),
                              WaterfallTimeMarks(history, first, kTimeLabelSpacing));
  } else {
    const int first = band_->FirstAfter(to - periodSeconds_);
    const int columns = band_->Count() - first;
    PixelSurface waterfall(columns, kWaterfallHeight);
    PaintBandWaterfall(state_, *band_, first, waterfall);
    const double from = columns > 0 ? std::min(band_->TimeAt(first), to) : to;
    band = WaterfallGrabImage(waterfall, GrabCaption(state_.Callsign, dial, "waterfall", from, to),
                              WaterfallFrequencyMarks(dial),
                              WaterfallTimeMarks(*band_, first, kTimeLabelSpacing));
  }
  QImage hell =
      HellGrabImage(hell_, GrabCaption(state_.Callsign, dial, "Hell", to - kHellSpanSeconds, to),
                    HellChannelMarks(dial));
  // The deep view's page spans as many blocks as the Hell display.
  QImage deep;
  if (deep_ != nullptr) {
    deep = HellGrabImage(*deep_,
                         GrabCaption(state_.Callsign, dial, "deep view", to - kHellSpanSeconds, to),
                         DeepLineMarks(dial));
  }
  // The images are this job's alone: nothing else holds a reference that could change them
  // while the worker reads them.
  return GrabJob{when, [hell = std::move(hell), band = std::move(band), deep = std::move(deep)] {
                   GrabPictures pictures{{"hell", PngOf(hell)}, {"waterfall", PngOf(band)}};
                   if (!deep.isNull()) pictures.push_back({"deep", PngOf(deep)});
                   return pictures;
                 }};
}

}  // namespace tarnwick
