#include "publish/pictures/grab_pictures.h"

#include <QFont>
#include <QPainter>

#include "publish/pictures/png_file.h"

namespace tarnwick {

namespace {

constexpr int kTickLength = 4;
constexpr int kLabelledTickLength = 7;

QFont ScaleFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

void DrawCaption(QPainter& painter, const GrabCaptionLines& caption, int width) {
  QFont font = ScaleFont();
  font.setBold(true);
  painter.setFont(font);
  int top = 1;
  for (const std::string* line : {&caption.first, &caption.second}) {
    painter.drawText(QRect(4, top, width - 8, kGrabCaptionLineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(*line));
    top += kGrabCaptionLineHeight;
    font.setBold(false);
    painter.setFont(font);
  }
}

// Marks along the bottom of the picture area, each label centred under its tick.
void DrawTimeScale(QPainter& painter, const std::vector<ScaleMark>& marks, int areaWidth,
                   int areaBottom) {
  painter.setFont(ScaleFont());
  for (const ScaleMark& mark : marks) {
    if (mark.position < 0 || mark.position >= areaWidth) continue;
    const int x = kGrabAreaLeft + mark.position;
    painter.drawLine(x, areaBottom, x, areaBottom + kTickLength - 1);
    painter.drawText(
        QRect(x - 30, areaBottom + kTickLength, 60, kGrabTimeScaleHeight - kTickLength),
        Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(mark.text));
  }
}

// Marks down the left side of the picture area, each label ending just before its tick.
void DrawFrequencyScale(QPainter& painter, const std::vector<ScaleMark>& marks, int areaHeight) {
  painter.setFont(ScaleFont());
  for (const ScaleMark& mark : marks) {
    if (mark.position < 0 || mark.position > areaHeight) continue;
    const int y = kGrabAreaTop + mark.position;
    const int length = mark.text.empty() ? kTickLength : kLabelledTickLength;
    painter.drawLine(kGrabAreaLeft - length, y, kGrabAreaLeft - 1, y);
    if (mark.text.empty()) continue;
    painter.drawText(QRect(0, y - 8, kGrabAreaLeft - kLabelledTickLength - 3, 16),
                     Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(mark.text));
  }
}

}  // namespace

QImage HellGrabImage(const PixelSurface& hell, const GrabCaptionLines& caption,
                     const std::vector<ScaleMark>& channels, const std::vector<ScaleMark>* times) {
  const int width = kGrabAreaLeft + hell.Width() + kGrabRightMargin;
  const int areaBottom = kGrabAreaTop + hell.Height();
  QImage image = Blank(width, areaBottom + (times == nullptr ? 0 : kGrabTimeScaleHeight));
  QPainter painter(&image);
  painter.setPen(Qt::black);
  DrawCaption(painter, caption, width);
  DrawFrequencyScale(painter, channels, hell.Height());
  if (times != nullptr) DrawTimeScale(painter, *times, hell.Width(), areaBottom);
  painter.drawImage(kGrabAreaLeft, kGrabAreaTop, ImageOf(hell));
  return image;
}

QImage WaterfallGrabImage(const PixelSurface& waterfall, const GrabCaptionLines& caption,
                          const std::vector<ScaleMark>& frequencies,
                          const std::vector<ScaleMark>& times) {
  const int width =
      kGrabAreaLeft + std::max(waterfall.Width(), kGrabMinimumWaterfallWidth) + kGrabRightMargin;
  const int areaBottom = kGrabAreaTop + waterfall.Height();
  QImage image = Blank(width, areaBottom + kGrabTimeScaleHeight);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  DrawCaption(painter, caption, width);
  DrawFrequencyScale(painter, frequencies, waterfall.Height());
  DrawTimeScale(painter, times, std::max(waterfall.Width(), kGrabMinimumWaterfallWidth),
                areaBottom);
  painter.drawImage(kGrabAreaLeft, kGrabAreaTop, ImageOf(waterfall));
  return image;
}

}  // namespace tarnwick
