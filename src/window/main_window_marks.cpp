// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows the operator beyond its components: each slider's value, the numbers
// and frequencies of the Hell channels, and the release in the About box.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QSlider>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "controls/window_layout.h"
#include "receiver/input_level.h"
#include "receiver/live_display.h"
#include "receiver/receiver_settings.h"
#include "window/box_places.h"
#include "window/caption_fit.h"
#include "window/deep_hell_panel.h"
#include "window/fitted_message_box.h"
#include "window/main_window.h"
#include "window/text_boxes/station_text.h"

namespace tarnwick {

namespace {

// Radio frequencies to the hertz, in megahertz, as a rig's display shows them.
QString Megahertz(double hertz) {
  return QString::number(std::round(hertz) / 1e6, 'f', 6);
}

// One short line each, so that the tip stands in the narrow room right of the picture: with the
// dial known the channel's radio frequencies put right by the dial's offset, and its audio
// frequencies put right for the sound card's clock.
QString ChannelText(int channel, const Tuning& tuning) {
  const ChannelFrequencies band = HellChannelFrequencies(channel);
  const double low = tuning.AudioHz(band.low);
  const double high = tuning.AudioHz(band.high);
  QString text = QStringLiteral("Channel %1").arg(channel);
  if (tuning.DialKnown()) {
    text += QStringLiteral("\n%1 to %2 MHz")
                .arg(Megahertz(tuning.RadioHz(band.low)), Megahertz(tuning.RadioHz(band.high)));
  }
  text += QStringLiteral("\n%1 to %2 Hz").arg(low, 0, 'f', 1).arg(high, 0, 'f', 1);
  return text;
}

// The tooltip Qt has shown, a window of its own.
QWidget* ShownTip() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->inherits("QTipLabel") && top->isVisible()) return top;
  }
  return nullptr;
}

QLabel* MakeMarkLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setMargin(0);
  label->setIndent(0);
  return label;
}

}  // namespace

void MainWindow::BuildMarks() {
  // Each vertical slider's position, as the operator reads "Sensitivity 30" in the manual.
  for (const layout::SliderReadoutLayout& readout : layout::kSliderReadouts) {
    auto* slider = static_cast<QSlider*>(At(readout.slider).widget);
    QLabel* label = MakeMarkLabel(ToWindowText(NameOf(readout.slider)) + QStringLiteral("Readout"),
                                  QString::number(slider->value()), content_);
    QObject::connect(slider, &QSlider::valueChanged, label,
                     [label](int value) { label->setNum(value); });
    marks_.push_back(
        Mark{label, readout.place.x, readout.place.y, readout.place.width, readout.place.height});
  }
  // The channels of the Hell display by number, their frequencies in a tooltip; the picture
  // itself tells the channel under the pointer too.
  for (int channel = 0; channel < layout::kChannelMarkCount; ++channel) {
    QLabel* label = MakeMarkLabel(QStringLiteral("ChannelMark%1").arg(channel),
                                  QString::number(channel), content_);
    label->setToolTip(ChannelText(channel, tuning_));
    const layout::MarkLayout place = layout::ChannelMarkOf(channel);
    marks_.push_back(Mark{label, place.x, place.y, place.width, place.height});
    channelMarks_.push_back(label);
  }
  dialMark_ = MakeMarkLabel(QStringLiteral("DialMark"), QString(), content_);
  dialMark_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  dialMark_->hide();
  marks_.push_back(Mark{dialMark_, layout::kDialMark.x, layout::kDialMark.y,
                        layout::kDialMark.width, layout::kDialMark.height});
  clockMark_ = MakeMarkLabel(QStringLiteral("ClockMark"), QString(), content_);
  clockMark_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Red by the palette: a style sheet holds the label at the desktop's small print, and the
  // note stood in a third of the window's text beside it.
  QPalette red = clockMark_->palette();
  red.setColor(QPalette::WindowText, QColor(0xc0, 0x00, 0x00));
  clockMark_->setPalette(red);
  clockMark_->hide();
  marks_.push_back(Mark{clockMark_, layout::kClockMark.x, layout::kClockMark.y,
                        layout::kClockMark.width, layout::kClockMark.height});
  // A child of the lamp, over its colour: hidden with it in the recording view.
  levelMark_ = MakeMarkLabel(QStringLiteral("LevelMark"), QString(), At(Component::Label7).widget);
  marks_.push_back(Mark{levelMark_, layout::kLevelMark.x, layout::kLevelMark.y,
                        layout::kLevelMark.width, layout::kLevelMark.height});
  for (const Mark& mark : marks_) {
    mark.widget->setGeometry(Scaled(mark.x), Scaled(mark.y), Scaled(mark.width),
                             Scaled(mark.height));
    mark.widget->lower();
  }
  At(Component::Image2).widget->installEventFilter(this);
  for (QWidget* mark : channelMarks_) mark->installEventFilter(this);
  FollowHellDisplay();
}

void MainWindow::FollowHellDisplay() {
  // The numbers belong to the live Hell display: the recording view's picture, wider, stands
  // where they are.
  const bool shown = !At(Component::Image2).widget->isHidden();
  // The deep view, when chosen, stands where the Hell display is and hides with it.
  if (deepPanel_ != nullptr) deepPanel_->setVisible(shown && deepViewShown_);
  for (QWidget* mark : channelMarks_) mark->setVisible(shown && !deepViewShown_);
}

bool MainWindow::ShowChannelTip(const QPoint& at, const QPoint& globalAt) {
  const int row = static_cast<int>(at.y() / zoom_);
  const int channel = row / kHellChannelHeight;
  if (row < 0 || channel >= kHellChannels) return false;
  ShowChannelTip(channel, At(Component::Image2).widget, globalAt);
  return true;
}

void MainWindow::ShowChannelTip(int channel, QWidget* pointedAt, const QPoint& globalAt) {
  // Beside the picture, right of the channel's number and level with it: shown at the pointer,
  // the tip stood over the newest columns of the received text, which the picture draws at
  // its right edge, or over the very channel pointed at. Where the screen ends sooner, the tip
  // comes left as far as the numbers and no further.
  QToolTip::showText(globalAt, ChannelText(channel, tuning_), pointedAt);
  auto* tip = static_cast<QLabel*>(ShownTip());
  const QWidget* mark = channelMarks_[static_cast<std::size_t>(channel)];
  const QScreen* where = mark->screen();
  if (tip == nullptr || where == nullptr) return;
  const QRect number(mark->mapToGlobal(QPoint(0, 0)), mark->size());
  const QRect free = where->availableGeometry();
  // The tip's frame, where a window manager gives it one, is the window manager's.
  const QSize border = (tip->frameGeometry().size() - tip->size()).expandedTo(QSize(0, 0));
  // Too wide for that room even so (the rig's frequencies on a small screen), its text is drawn
  // smaller, its own frame measured again at each size. (The tip is Qt's, shown again for the
  // next pointer: it starts from the tips' font each time.)
  tip->setFont(QToolTip::font());
  tip->resize(tip->sizeHint());
  const int room = free.right() + 1 - number.left() - border.width();
  for (int tries = 0; tries < 8 && tip->width() > room; ++tries) {
    const int frame = tip->width() - CaptionWidth(tip->fontMetrics(), tip->text());
    tip->setFont(FontToFit(tip->font(), tip->text(), room - frame - tries));
    tip->resize(tip->sizeHint());
  }
  const QSize outer = tip->size() + border;
  const int x = std::min(number.right() + 1 + Scaled(2), free.right() + 1 - outer.width());
  const int y = number.center().y() - outer.height() / 2;
  tip->move(std::max(number.left(), x),
            std::max(free.top(), std::min(y, free.bottom() + 1 - outer.height())));
}

void MainWindow::ShowTuning(const Tuning& tuning) {
  tuning_ = tuning;
  if (tuning_.dialHz < 0.0) tuning_.dialHz = 0.0;
  for (int channel = 0; channel < static_cast<int>(channelMarks_.size()); ++channel) {
    channelMarks_[static_cast<std::size_t>(channel)]->setToolTip(ChannelText(channel, tuning_));
  }
  if (deepPanel_ != nullptr) deepPanel_->ShowTuning(tuning_);
  if (dialMark_ == nullptr) return;
  if (!tuning_.DialKnown()) {
    dialMark_->hide();
    return;
  }
  // The strip's edges, at the bins of its two captions (658 and 1347 Hz).
  const double binHz = static_cast<double>(kSampleRate) / (4.0 * kAnalysisHalfWindowLength);
  const double stripLow = kAnalysisFirstBin * binHz;
  const double stripHigh = (kAnalysisLastBin + 1) * binHz;
  const ChannelFrequencies top = HellChannelFrequencies(0);
  const ChannelFrequencies bottom = HellChannelFrequencies(kHellChannels - 1);
  const double hellLow = std::min({top.low, top.high, bottom.low, bottom.high});
  const double hellHigh = std::max({top.low, top.high, bottom.low, bottom.high});
  QString text =
      QStringLiteral("Dial %1 MHz USB    Hell channels %2 to %3 MHz\nStrip %4 to %5 MHz")
          .arg(Megahertz(tuning_.DialHz()), Megahertz(tuning_.RadioHz(hellLow)),
               Megahertz(tuning_.RadioHz(hellHigh)), Megahertz(tuning_.RadioHz(stripLow)),
               Megahertz(tuning_.RadioHz(stripHigh)));
  QString tip = text;
  if (tuning_.dialOffsetHz != 0.0) {
    tip += QStringLiteral("\nThe rig's dial reads %1 MHz, put right by %2 Hz")
               .arg(Megahertz(tuning_.dialHz))
               .arg(tuning_.dialOffsetHz, 0, 'f', 1);
  }
  dialMark_->setText(text);
  dialMark_->setToolTip(tip);
  dialMark_->show();
}

void MainWindow::ShowClockNote(const std::string& note, const std::string& line) {
  if (clockMark_ == nullptr) return;
  clockMark_->setText(ToWindowText(note));
  clockMark_->setToolTip(ToWindowText(line));
  clockMark_->setVisible(!note.empty());
  FitClockNote();
}

void MainWindow::FitClockNote() {
  // In the window's text, drawn smaller only where the note would run out of its gap.
  if (clockMark_ == nullptr) return;
  clockMark_->setFont(FontToFit(content_->font(), clockMark_->text(), clockMark_->width()));
}

void MainWindow::ShowInputLevel(const InputLevelReading& reading, int sensitivity) {
  if (levelMark_ == nullptr) return;
  QWidget* lamp = At(Component::Label7).widget;
  if (reading.word == InputLevelWord::Unknown) {
    levelMark_->clear();
    levelMark_->setToolTip(QString());
    lamp->setToolTip(QString());
    return;
  }
  QString word;
  switch (reading.word) {
    case InputLevelWord::Silent:
      word = QStringLiteral("silent");
      break;
    case InputLevelWord::TooLow:
      word = QStringLiteral("too low");
      break;
    case InputLevelWord::TooHigh:
      word = QStringLiteral("clips");
      break;
    default:
      word = QStringLiteral("good");
  }
  const QString level =
      reading.word == InputLevelWord::Silent
          ? QString()
          : QString::number(std::lround(reading.noiseDbfs)) + QStringLiteral(" dB");
  levelMark_->setText(level.isEmpty() ? word : level + QStringLiteral("\n") + word);
  QString tip = QString::fromStdString(LevelLine(reading));
  if (const std::string advice = LevelAdvice(reading, sensitivity); !advice.empty()) {
    tip += QStringLiteral("\n") + QString::fromStdString(advice);
  }
  tip += QStringLiteral(
      "\nThe noise in the station's band (657 to 1344 Hz), in dB under a full-scale sine");
  levelMark_->setToolTip(tip);
  lamp->setToolTip(tip);
}

void MainWindow::BuildAboutItem() {
  // The caption keeps the layout's own "(V1.2)"; the release of this program is told here. No
  // Help menu stands in the layout, so the item goes under File, above Exit.
  auto* about = new QAction(QStringLiteral("&About Tarnwick"), this);
  about->setObjectName(QStringLiteral("About1"));
  At(Component::SendFile1).menu->insertAction(At(Component::Exit1).action, about);
  QObject::connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
}

void MainWindow::BuildPttDialogItem() {
  // "Set Up" on the menu bar is a command that opens its panel at once, so the PTT and the
  // sound devices, which that panel has no room for, have their own item under File.
  pttDialogAction_ = new QAction(QStringLiteral("&PTT and Sound Devices..."), this);
  pttDialogAction_->setObjectName(QStringLiteral("PttAndSoundDevices1"));
  QAction* about = findChild<QAction*>(QStringLiteral("About1"));
  At(Component::SendFile1).menu->insertAction(about, pttDialogAction_);
  // It changes the PTT as Set Up does, so it is offered when Set Up is: never on the air.
  QAction* setUp = At(Component::SetUp1).action;
  pttDialogAction_->setEnabled(setUp->isEnabled());
  QObject::connect(setUp, &QAction::enabledChanged, pttDialogAction_, &QAction::setEnabled);
  setUpAssistantAction_ = new QAction(QStringLiteral("Set-Up Ass&istant..."), this);
  setUpAssistantAction_->setObjectName(QStringLiteral("SetUpAssistant1"));
  At(Component::SendFile1).menu->insertAction(pttDialogAction_, setUpAssistantAction_);
  setUpAssistantAction_->setEnabled(setUp->isEnabled());
  QObject::connect(setUp, &QAction::enabledChanged, setUpAssistantAction_, &QAction::setEnabled);
}

void MainWindow::ShowAbout() {
  const QString release = QCoreApplication::applicationVersion();
  QString text = QStringLiteral("Tarnwick");
  if (!release.isEmpty()) text += QStringLiteral(" ") + release;
  text += QStringLiteral(
              "\nA station program for amateur-radio Hellschreiber at very low speeds.\nQt %1")
              .arg(QString::fromLatin1(qVersion()));
  // Not modal: an About box left open holds up nothing.
  auto* box = new FittedMessageBox(QMessageBox::Information, QStringLiteral("About Tarnwick"), text,
                                   QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("AboutBox"));
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
  PlaceApartFromOpenBoxes(*box);
}

}  // namespace tarnwick
