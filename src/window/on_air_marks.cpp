// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/on_air_marks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <algorithm>

#include "state/station_state.h"
#include "transmitter/transmitter.h"
#include "window/main_window.h"
#include "window/text_boxes/station_text.h"

namespace tarnwick {

namespace {

// White on the red of a studio's on-air lamp; the characters sent in the same red.
const QColor kOnAirRed(176, 0, 0);

QString Duration(std::int64_t seconds) {
  const auto pad = [](std::int64_t n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
  };
  if (seconds >= 3600) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(pad(seconds / 60 % 60), pad(seconds % 60));
  }
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(pad(seconds % 60));
}

QLabel* MakeMark(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  // In the menu bar a widget draws in the bar's roles, the button's, unless told otherwise.
  label->setForegroundRole(QPalette::WindowText);
  label->setBackgroundRole(QPalette::Window);
  label->hide();
  return label;
}

}  // namespace

OnAirMarks::OnAirMarks(MainWindow& window, const StationState& state,
                       const Transmitter& transmitter, SteadyNow now)
    : QWidget(window.menuBar()),
      window_(window),
      state_(state),
      transmitter_(transmitter),
      now_(now ? std::move(now) : SteadyNow([] { return std::chrono::steady_clock::now(); })) {
  setObjectName(QStringLiteral("OnAirMarks"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  sent_ = MakeMark(QStringLiteral("SentMark"), this);
  onAir_ = MakeMark(QStringLiteral("OnAirMark"), this);
  recording_ = MakeMark(QStringLiteral("RecordingMark"), this);
  QPalette sent = sent_->palette();
  sent.setColor(QPalette::WindowText, kOnAirRed);
  sent_->setPalette(sent);
  QPalette lamp = onAir_->palette();
  lamp.setColor(QPalette::Window, kOnAirRed);
  lamp.setColor(QPalette::WindowText, Qt::white);
  onAir_->setPalette(lamp);
  onAir_->setAutoFillBackground(true);
  for (QLabel* mark : {sent_, onAir_, recording_}) row->addWidget(mark);
  window.menuBar()->setCornerWidget(this, Qt::TopRightCorner);
  hide();
  QObject::connect(&look_, &QTimer::timeout, this, [this] { Look(); });
  look_.start(kLookMs);
}

void OnAirMarks::Look() {
  const bool onAir = state_.TxActive;
  if (onAir != onAirSince_.has_value()) ShowOnAir(onAir);
  if (onAir) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now_() - *onAirSince_).count();
    QString text = QStringLiteral(" ON AIR %1 ").arg(Duration(seconds));
    if (state_.TuneActive) {
      text += QStringLiteral("tune ");
    } else if (state_.IdentAudioActive) {
      text += QStringLiteral("CW ident ");
    } else if (state_.BeaconActive) {
      text += QStringLiteral("beacon ");
    }
    Show(onAir_, text);
    // Of the characters taken, those not yet wholly sent are the newest, and of those only the
    // first is on the air yet.
    const QString taken = ToWindowText(transmitter_.RecentlyTaken());
    const qsizetype waiting =
        std::max<qsizetype>(0, static_cast<qsizetype>(transmitter_.UnsentCharacters().size()) - 1);
    const QString going = taken.left(std::max<qsizetype>(0, taken.size() - waiting));
    Show(sent_, going.right(kSentShown).trimmed());
  }
  if (state_.RecordingActive) {
    const std::int64_t seconds = std::int64_t{state_.RecordCount} * kBlockLength / kSampleRate;
    Show(recording_, QStringLiteral(" Recording %1 min %2 s (%3 blocks) ")
                         .arg(seconds / 60)
                         .arg(seconds % 60)
                         .arg(state_.RecordCount));
  } else {
    Show(recording_, QString());
  }
  // The menu bar lays its corner out when the corner is shown or hidden, or set again, and
  // not when what is in it changes.
  const bool anything = !onAir_->isHidden() || !recording_->isHidden();
  if (anything && (isHidden() || sizeHint() != size())) {
    setVisible(true);
    window_.menuBar()->setCornerWidget(this, Qt::TopRightCorner);
  } else if (!anything && !isHidden()) {
    setVisible(false);
  }
}

void OnAirMarks::ShowOnAir(bool onAir) {
  onAirSince_.reset();
  if (onAir) onAirSince_ = now_();
  if (!onAir) {
    Show(onAir_, QString());
    Show(sent_, QString());
  }
  // The text still to go out, red while it is going.
  QWidget* box = window_.WidgetOf(Component::Memo1);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Text, onAir ? kOnAirRed : window_.palette().color(QPalette::Text));
  box->setPalette(palette);
}

void OnAirMarks::Show(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
  label->setVisible(!text.isEmpty());
}

QString OnAirMarks::OnAirText() const {
  return onAir_->isVisibleTo(this) ? onAir_->text().trimmed() : QString();
}

QString OnAirMarks::SentText() const {
  return sent_->isVisibleTo(this) ? sent_->text() : QString();
}

QString OnAirMarks::RecordingText() const {
  return recording_->isVisibleTo(this) ? recording_->text().trimmed() : QString();
}

}  // namespace tarnwick
