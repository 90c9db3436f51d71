// What the window shows the operator beyond its components: each slider's value, the numbers
// and frequencies of the Hell channels, and the release in the About box.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "controls/window_layout.h"
#include "receiver/live_display.h"
#include "window/deep_hell_panel.h"
#include "window/main_window.h"
#include "window/text_boxes/station_text.h"

namespace tarnwick {

namespace {

// Radio frequencies to the hertz, in megahertz, as a rig's display shows them.
QString Megahertz(double hertz) {
  return QString::number(std::round(hertz) / 1e6, 'f', 6);
}

QString ChannelText(int channel, double dialHz) {
  const ChannelFrequencies band = HellChannelFrequencies(channel);
  QString text = QStringLiteral("Channel %1: %2 to %3 Hz")
                     .arg(channel)
                     .arg(band.low, 0, 'f', 1)
                     .arg(band.high, 0, 'f', 1);
  if (dialHz > 0.0) {
    text = QStringLiteral("Channel %1: %2 to %3 MHz (%4 to %5 Hz)")
               .arg(channel)
               .arg(Megahertz(dialHz + band.low), Megahertz(dialHz + band.high))
               .arg(band.low, 0, 'f', 1)
               .arg(band.high, 0, 'f', 1);
  }
  return text;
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
    label->setToolTip(ChannelText(channel, dialHz_));
    const layout::MarkLayout place = layout::ChannelMarkOf(channel);
    marks_.push_back(Mark{label, place.x, place.y, place.width, place.height});
    channelMarks_.push_back(label);
  }
  dialMark_ = MakeMarkLabel(QStringLiteral("DialMark"), QString(), content_);
  dialMark_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  dialMark_->hide();
  marks_.push_back(Mark{dialMark_, layout::kDialMark.x, layout::kDialMark.y,
                        layout::kDialMark.width, layout::kDialMark.height});
  for (const Mark& mark : marks_) {
    mark.widget->setGeometry(Scaled(mark.x), Scaled(mark.y), Scaled(mark.width),
                             Scaled(mark.height));
    mark.widget->lower();
  }
  At(Component::Image2).widget->installEventFilter(this);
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
  QToolTip::showText(globalAt, ChannelText(channel, dialHz_), At(Component::Image2).widget);
  return true;
}

void MainWindow::ShowDial(double hertz) {
  dialHz_ = hertz > 0.0 ? hertz : 0.0;
  for (int channel = 0; channel < static_cast<int>(channelMarks_.size()); ++channel) {
    channelMarks_[static_cast<std::size_t>(channel)]->setToolTip(ChannelText(channel, dialHz_));
  }
  if (deepPanel_ != nullptr) deepPanel_->ShowDial(dialHz_);
  if (dialMark_ == nullptr) return;
  if (dialHz_ <= 0.0) {
    dialMark_->hide();
    return;
  }
  // The strip's edges are the audio frequencies its two captions show.
  const double stripLow = Caption(Component::Label6).empty()
                              ? 0.0
                              : QString::fromStdString(Caption(Component::Label6)).toDouble();
  const double stripHigh = QString::fromStdString(Caption(Component::Label5)).toDouble();
  const ChannelFrequencies top = HellChannelFrequencies(0);
  const ChannelFrequencies bottom = HellChannelFrequencies(kHellChannels - 1);
  const double hellLow = std::min({top.low, top.high, bottom.low, bottom.high});
  const double hellHigh = std::max({top.low, top.high, bottom.low, bottom.high});
  QString text =
      QStringLiteral("Dial %1 MHz USB    Hell channels %2 to %3 MHz")
          .arg(Megahertz(dialHz_), Megahertz(dialHz_ + hellLow), Megahertz(dialHz_ + hellHigh));
  if (stripLow > 0.0 && stripHigh > 0.0) {
    text += QStringLiteral("\nStrip %1 to %2 MHz")
                .arg(Megahertz(dialHz_ + std::min(stripLow, stripHigh)),
                     Megahertz(dialHz_ + std::max(stripLow, stripHigh)));
  }
  dialMark_->setText(text);
  dialMark_->setToolTip(text);
  dialMark_->show();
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
}

void MainWindow::ShowAbout() {
  const QString release = QCoreApplication::applicationVersion();
  QString text = QStringLiteral("Tarnwick");
  if (!release.isEmpty()) text += QStringLiteral(" ") + release;
  text += QStringLiteral(
              "\nA station program for amateur-radio Hellschreiber at very low speeds.\nQt %1")
              .arg(QString::fromLatin1(qVersion()));
  // Not modal: an About box left open holds up nothing.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About Tarnwick"), text,
                              QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("AboutBox"));
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

}  // namespace tarnwick
