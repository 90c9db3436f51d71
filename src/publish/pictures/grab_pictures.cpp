// SPDX-License-Identifier: GPL-3.0-or-later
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

// The first line in the bold cut, the second in `plain`, the scales' own.
void DrawCaption(QImage& image, const CaptionPen& plain, const GrabCaptionLines& caption,
                 int width) {
  const CaptionPen bold(kFontFamily, kFontPixels, true);
  bold.Write(image, QRect(4, 1, width - 8, kGrabCaptionLineHeight), TextAlign::Left, caption.first);
  plain.Write(image, QRect(4, 1 + kGrabCaptionLineHeight, width - 8, kGrabCaptionLineHeight),
              TextAlign::Left, caption.second);
}

// Marks along the bottom of the picture area, each label centred under its tick.
void DrawTimeScale(QPainter& painter, const CaptionPen& pen, QImage& image,
                   const std::vector<ScaleMark>& marks, int areaWidth, int areaBottom) {
  for (const ScaleMark& mark : marks) {
    if (mark.position < 0 || mark.position >= areaWidth) continue;
    const int x = kGrabAreaLeft + mark.position;
    painter.drawLine(x, areaBottom, x, areaBottom + kTickLength - 1);
    pen.Write(image,
              QRect(x - 30, areaBottom + kTickLength, 60, kGrabTimeScaleHeight - kTickLength),
              TextAlign::Centre, mark.text);
  }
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

QImage HellGrabImage(const PixelSurface& hell, const GrabCaptionLines& caption,
                     const std::vector<ScaleMark>& channels, const std::vector<ScaleMark>* times,
                     int stripHeight) {
  const int width = kGrabAreaLeft + hell.Width() + kGrabRightMargin;
  const int areaBottom = kGrabAreaTop + hell.Height();
  QImage image = Blank(width, areaBottom + (times == nullptr ? 0 : kGrabTimeScaleHeight));
  const CaptionPen pen(kFontFamily, kFontPixels, false);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  DrawCaption(image, pen, caption, width);
  DrawFrequencyScale(painter, pen, image, channels, hell.Height());
  if (times != nullptr) DrawTimeScale(painter, pen, image, *times, hell.Width(), areaBottom);
  // The channels turned over, each one kept as it reads: the highest at the top, as on the
  // waterfall under it and on the grabbers' pictures beside it.
  const QImage display = ImageOf(hell);
  const int strips = hell.Height() / stripHeight;
  for (int k = 0; k < strips; ++k) {
    painter.drawImage(QPoint(kGrabAreaLeft, kGrabAreaTop + stripHeight * (strips - 1 - k)), display,
                      QRect(0, k * stripHeight, hell.Width(), stripHeight));
  }
  return image;
}

QImage WaterfallGrabImage(const PixelSurface& waterfall, const GrabCaptionLines& caption,
                          const std::vector<ScaleMark>& frequencies,
                          const std::vector<ScaleMark>& times) {
  const int width =
      kGrabAreaLeft + std::max(waterfall.Width(), kGrabMinimumWaterfallWidth) + kGrabRightMargin;
  const int areaBottom = kGrabAreaTop + waterfall.Height();
  QImage image = Blank(width, areaBottom + kGrabTimeScaleHeight);
  const CaptionPen pen(kFontFamily, kFontPixels, false);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  DrawCaption(image, pen, caption, width);
  DrawFrequencyScale(painter, pen, image, frequencies, waterfall.Height());
  DrawTimeScale(painter, pen, image, times, std::max(waterfall.Width(), kGrabMinimumWaterfallWidth),
                areaBottom);
  painter.drawImage(kGrabAreaLeft, kGrabAreaTop, ImageOf(waterfall));
  return image;
}

}  // namespace tarnwick
