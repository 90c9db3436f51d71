// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ptt_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "base/settings_file.h"
#include "station/station.h"
#include "window/box_places.h"
#include "window/ptt_choice_box.h"
#include "window/result_line.h"
#include "window/window_font.h"

namespace tarnwick {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The dialog's text is grown with the window's; on a laptop's 1280 x 800 screen it stood 39
// pixels taller than the screen, its OK, Cancel and Apply under the screen's foot. Its text is
// drawn that little smaller until the whole dialog stands on its screen, never smaller than the
// desktop's.
void ShrinkToScreen(QWidget& dialog) {
  const QScreen* screen = dialog.screen();
  if (screen == nullptr) return;
  const int room = screen->availableGeometry().height();
  // QFontInfo gives the point size of the font really used, even where the desktop's font is set
  // in pixels.
  const double least = QFontInfo(QApplication::font()).pointSizeF();
  // Height does not follow the font exactly, as margins and wrapped text scale differently, so
  // each round measures afresh; four rounds bound the work.
  for (int tries = 0; tries < 4; ++tries) {
    // The window manager's frame, where the dialog has been shown in one.
    const int frame = std::max(0, dialog.frameGeometry().height() - dialog.height());
    // The larger of the preferred and minimum heights is taken, since the dialog cannot be made
    // shorter than its minimum.
    const int needed = dialog.sizeHint().expandedTo(dialog.minimumSizeHint()).height() + frame;
    QFont font = dialog.font();
    // A font set in pixels reports a point size of -1 and so also stops here, left as it is.
    if (needed <= room || font.pointSizeF() <= least) return;
    // Scales by the ratio of room to need, with 2% more off for the parts that do not shrink. With
    // room for 800 pixels and 839 needed, 12 points become about 11.2. The floor holds even if the
    // dialog then remains too tall.
    font.setPointSizeF(std::max(least, font.pointSizeF() * room / needed * 0.98));
    dialog.setFont(font);
    // The layout is worked out again under the new font first, so that adjustSize() and the next
    // round's sizeHint() do not use old measures.
    if (dialog.layout() != nullptr) dialog.layout()->activate();
    dialog.adjustSize();
  }
}

}  // namespace

PttDialog::PttDialog(Station& station, PttDialogLists lists, QWidget* parent)
    : QDialog(parent), station_(station) {
  // The box's timer is the one that runs a test; should the two constants drift apart, the build
  // stops here.
  static_assert(kTestMs == PttChoiceBox::kTestMs);
  setObjectName(QStringLiteral("PttDialog"));
  setWindowTitle(QStringLiteral("PTT and Sound Devices"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  ptt_ = new PttChoiceBox(station, lists.serialPorts, lists.rigModels, this);
  // result_ is made further down, which is in order because the handler reads it only when called,
  // and nothing reports a result during construction.
  ptt_->OnResult([this](const QString& text, bool failed) { ShowResult(text, failed); });
  layout->addWidget(ptt_);
  sound_ = new SoundDevicesBox(lists.inputs, lists.outputs,
                               station_.KeptSoundDevice(kInputDeviceSetting),
                               station_.KeptSoundDevice(kOutputDeviceSetting), this);
  layout->addWidget(sound_);
  layout->addWidget(BuildTuningFields());
  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("PttResult"));
  result_->setWordWrap(true);
  result_->setTextFormat(Qt::PlainText);
  layout->addWidget(result_);
  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("PttButtons"));
  layout->addWidget(buttons);
  // A refused Apply() keeps the dialog open with the reason on the result line, so the user can
  // correct the entry.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (Apply()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Apply has a role of its own in the button box and does not raise accepted, so it is connected
  // directly and leaves the dialog open.
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
          [this] { Apply(); });
}

// Fills both edits from the station's state once, as the dialog is built, and returns the group
// for the caller to lay out.
QWidget* PttDialog::BuildTuningFields() {
  auto* group = new QGroupBox(QStringLiteral("The dial put right"), this);
  auto* form = new QFormLayout(group);
  const StationState& state = station_.State();
  const auto shown = [](double value) {
    // A negative zero also equals 0.0, so it is shown as "0" and not "-0". Twelve significant
    // digits keep a fine correction from being rounded on its way through the edit.
    return value == 0.0 ? QStringLiteral("0") : QString::number(value, 'g', 12);
  };
  dialOffset_ = new QLineEdit(shown(state.DialOffsetHz), group);
  dialOffset_->setObjectName(QStringLiteral("DialOffset"));
  dialOffset_->setToolTip(
      QStringLiteral("What the rig's dial reads low, in hertz: a known carrier (a beacon, a "
                     "time-signal station) heard 5 Hz under its frequency is an offset of +5"));
  clockPpm_ = new QLineEdit(shown(state.SoundClockPpm), group);
  clockPpm_->setObjectName(QStringLiteral("SoundClockPpm"));
  clockPpm_->setToolTip(
      QStringLiteral("How many parts per million the sound card's clock runs fast: a tone it "
                     "takes at 999.9 Hz that is 1000 Hz is +100"));
  form->addRow(QStringLiteral("Dial offset (Hz)"), dialOffset_);
  form->addRow(QStringLiteral("Sound card clock (ppm)"), clockPpm_);
  auto* note = new QLabel(
      QStringLiteral("Added to every frequency the station shows, grabs and serves."), group);
  note->setWordWrap(true);
  form->addRow(note);
  return group;
}

// Reads and checks the PTT and both numbers before keeping anything, so a mistyped number changes
// nothing at the station. Keeping then goes in order, PTT, sound devices, tuning, and stops at the
// first refusal; what was kept before it stays kept.
bool PttDialog::Apply() {
  PttChoice choice;
  std::string error;
  if (!ptt_->Choice(choice, error)) {
    ShowResult(Q(error), true);
    return false;
  }
  double dialOffset = 0.0;
  double clockPpm = 0.0;
  // The second parse runs only if the first succeeds, so the error shown belongs to the first
  // field that failed.
  if (!ParseDialOffset(dialOffset_->text().trimmed().toStdString(), dialOffset, error) ||
      !ParseClockPpm(clockPpm_->text().trimmed().toStdString(), clockPpm, error)) {
    ShowResult(Q(error), true);
    return false;
  }
  QString refusal;
  // Here too the order counts: when the PTT is refused, the sound devices are not touched and the
  // refusal shown is the PTT's.
  if (!KeepChosenPtt(station_, *ptt_, choice, refusal) ||
      !KeepChosenSoundDevices(station_, *sound_, refusal)) {
    ShowResult(refusal, true);
    return false;
  }
  if (!station_.KeepTuning(dialOffset, clockPpm, error)) {
    ShowResult(QStringLiteral("The dial offset is not kept: ") + Q(error), true);
    return false;
  }
  // All five texts go into one arg() call, which fills the places in a single pass, so a "%1"
  // within a device name is not taken for a place to fill.
  ShowResult(QStringLiteral("Kept: PTT %1, input %2, output %3, dial offset %4 Hz, clock %5 ppm")
                 .arg(Q(PttTextOf(PttNameOf(choice))), sound_->InputShown(), sound_->OutputShown(),
                      QString::number(dialOffset, 'g', 12), QString::number(clockPpm, 'g', 12)),
             false);
  return true;
}

void PttDialog::TestPtt() {
  ptt_->TestPtt();
}

QString PttDialog::Result() const {
  return result_->text();
}

void PttDialog::ShowResult(const QString& text, bool failed) {
  ShowResultLine(*result_, text, failed);
}

void PttDialog::done(int result) {
  // OK, Cancel, Escape and the close box all come here: no test outlives the dialog.
  ptt_->EndTest();
  // Comes after the test has ended, because this hides the dialog and, where it is set to delete
  // on close, leads to its deletion.
  QDialog::done(result);
}

// Keeps one dialog to a window, found by the object name its constructor sets. If one is open it
// is brought forward with its edits untouched, and the lists passed in go unused.
void ShowPttDialog(QWidget& window, Station& station, PttDialogLists lists) {
  auto* open = window.findChild<PttDialog*>(QStringLiteral("PttDialog"));
  if (open == nullptr) {
    open = new PttDialog(station, std::move(lists), &window);
    open->setAttribute(Qt::WA_DeleteOnClose);
    // The font is set before any sizing, since adjustSize() and ShrinkToScreen() both measure the
    // dialog by it.
    open->setFont(DialogsFont());
    open->adjustSize();
    ShrinkToScreen(*open);
    open->show();
    PlaceApartFromOpenBoxes(*open);
    KeepOnScreen(*open);
  }
  open->show();
  open->raise();
  open->activateWindow();
}

}  // namespace tarnwick
