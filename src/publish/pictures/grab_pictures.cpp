#include "publish/pictures/grab_pictures.h"

#include <QPainter>

#include "publish/pictures/caption_text.h"
#include "publish/pictures/png_file.h"

namespace tarnwick {

namespace {

constexpr int kTickLength = 4;
constexpr int kLabelledTickLength = 7;

// The writing's face and size; the caption line in its bold cut.
constexpr const char* kFontFamily = "DejaVu Sans";
constexpr int kFontPixels = 11;

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

void DrawCaption(QImage& image, const std::string& caption, int width) {
  const CaptionPen bold(kFontFamily, kFontPixels, true);
  bold.Write(image, QRect(4, 0, width - 8, kGrabCaptionHeight), TextAlign::Left, caption);
}

// Marks down the left side of the picture area, each label ending just before its tick.
void DrawFrequencyScale(QPainter& painter, const CaptionPen& pen, QImage& image,
                        const std::vector<ScaleMark>& marks, int areaHeight) {
  for (const ScaleMark& mark : marks) {
    if (mark.position < 0 || mark.position > areaHeight) continue;
    const int y = kGrabAreaTop + mark.position;
    const int length = mark.text.empty() ? kTickLength : kLabelledTickLength;
    painter.drawLine(kGrabAreaLeft - length, y, kGrabAreaLeft - 1, y);
    if (mark.text.empty()) continue;
    pen.Write(image, QRect(0, y - 8, kGrabAreaLeft - kLabelledTickLength - 3, 16), TextAlign::Right,
              mark.text);
  }
}

}  // namespace

QImage HellGrabImage(const PixelSurface& hell, const std::string& caption,
                     const std::vector<ScaleMark>& channels) {
  const int width = kGrabAreaLeft + hell.Width() + kGrabRightMargin;
  QImage image = Blank(width, kGrabAreaTop + hell.Height());
  const CaptionPen pen(kFontFamily, kFontPixels, false);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  DrawCaption(image, caption, width);
  DrawFrequencyScale(painter, pen, image, channels, hell.Height());
  painter.drawImage(kGrabAreaLeft, kGrabAreaTop, ImageOf(hell));
  return image;
}

QImage WaterfallGrabImage(const PixelSurface& waterfall, const std::string& caption,
                          const std::vector<ScaleMark>& frequencies,
                          const std::vector<ScaleMark>& times) {
  const int width =
      kGrabAreaLeft + std::max(waterfall.Width(), kGrabMinimumWaterfallWidth) + kGrabRightMargin;
  const int areaBottom = kGrabAreaTop + waterfall.Height();
  QImage image = Blank(width, areaBottom + kGrabTimeScaleHeight);
  const CaptionPen pen(kFontFamily, kFontPixels, false);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  DrawCaption(image, caption, width);
  DrawFrequencyScale(painter, pen, image, frequencies, waterfall.Height());
  for (const ScaleMark& mark : times) {
    const int x = kGrabAreaLeft + mark.position;
    painter.drawLine(x, areaBottom, x, areaBottom + kTickLength - 1);
    pen.Write(image,
              QRect(x - 30, areaBottom + kTickLength, 60, kGrabTimeScaleHeight - kTickLength),
              TextAlign::Centre, mark.text);
  }
  painter.drawImage(kGrabAreaLeft, kGrabAreaTop, ImageOf(waterfall));
  return image;
}

}  // namespace tarnwick
