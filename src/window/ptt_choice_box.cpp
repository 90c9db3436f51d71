// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ptt_choice_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "keying/ptt_fields.h"
#include "station/station.h"
#include "window/rig_model_box.h"

namespace tarnwick {

namespace {

// The order here is a contract: the row in this list is also the page number in the stack and the
// value of PttKind, since ShowConfigured() and Choice() cast between index and kind. Row 3,
// "Hamlib rig", shows the fourth page added, the one with model, device and baud. A kind added or
// moved must change place in the list, the pages and the enum together.
const char* const kKinds[] = {"None", "Serial port RTS", "rigctld", "Hamlib rig", "CM108"};

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QLineEdit* Edit(const QString& name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

}  // namespace

// Builds the kind list and one page for each kind, and loads the station's choice last, because
// ShowConfigured() writes to fields on nearly every page and they must all exist by then.
PttChoiceBox::PttChoiceBox(Station& station, const std::vector<SerialPortEntry>& serialPorts,
                           const std::vector<RigModel>& rigModels, QWidget* parent)
    : QGroupBox(QStringLiteral("PTT"), parent), station_(station) {
  auto* form = new QFormLayout(this);
  kind_ = new QComboBox(this);
  kind_->setObjectName(QStringLiteral("PttKind"));
  for (const char* kind : kKinds) kind_->addItem(QString::fromLatin1(kind));
  form->addRow(QStringLiteral("Keyed by"), kind_);

  pages_ = new QStackedWidget(this);
  pages_->addWidget(new QLabel(QStringLiteral("The station keys no PTT."), pages_));

  auto* serial = new QWidget(pages_);
  auto* serialForm = new QFormLayout(serial);
  serialPort_ = new QComboBox(serial);
  serialPort_->setObjectName(QStringLiteral("PttSerialPort"));
  // Editable: a port not plugged in now, or one the list does not know, may be typed.
  serialPort_->setEditable(true);
  for (const SerialPortEntry& entry : serialPorts) {
    // The "NONE" entry is left out, as the first kind already stands for no PTT. Each item carries
    // the port's name as its data beside the text shown, and both lookups below depend on that
    // pairing.
    if (entry.name != "NONE") serialPort_->addItem(Q(entry.shown), Q(entry.name));
  }
  serialForm->addRow(QStringLiteral("Port"), serialPort_);
  pages_->addWidget(serial);

  auto* rigctld = new QWidget(pages_);
  auto* rigctldForm = new QFormLayout(rigctld);
  host_ = Edit(QStringLiteral("PttHost"), rigctld);
  port_ = Edit(QStringLiteral("PttPort"), rigctld);
  rigctldForm->addRow(QStringLiteral("Host"), host_);
  rigctldForm->addRow(QStringLiteral("Port"), port_);
  pages_->addWidget(rigctld);

  auto* rig = new QWidget(pages_);
  auto* rigForm = new QFormLayout(rig);
  model_ = new RigModelBox(rigModels, rig);
  model_->setObjectName(QStringLiteral("PttModel"));
  rigDevice_ = Edit(QStringLiteral("PttRigDevice"), rig);
  baud_ = Edit(QStringLiteral("PttBaud"), rig);
  baud_->setPlaceholderText(QStringLiteral("the model's default"));
  rigForm->addRow(QStringLiteral("Model"), model_);
  rigForm->addRow(QStringLiteral("Device"), rigDevice_);
  rigForm->addRow(QStringLiteral("Baud"), baud_);
  pages_->addWidget(rig);

  auto* cm108 = new QWidget(pages_);
  auto* cm108Form = new QFormLayout(cm108);
  cm108Device_ = Edit(QStringLiteral("PttCm108Device"), cm108);
  cm108Device_->setPlaceholderText(QStringLiteral("/dev/hidraw0"));
  cm108Form->addRow(QStringLiteral("Device"), cm108Device_);
  pages_->addWidget(cm108);

  form->addRow(pages_);
  // Connected once both sides are filled, so the index signal sent when the first item went in
  // reaches nothing; the stack starts on page 0 just as the list does.
  connect(kind_, &QComboBox::currentIndexChanged, pages_, &QStackedWidget::setCurrentIndex);

  test_ = new QPushButton(QStringLiteral("Test PTT"), this);
  test_->setObjectName(QStringLiteral("PttTest"));
  test_->setToolTip(QStringLiteral("Keys the PTT in use for 1 s, with no audio"));
  connect(test_, &QPushButton::clicked, this, [this] { TestPtt(); });
  form->addRow(test_);
  ShowConfigured();
}

// The configured PTT goes through its text form: parsed to a choice, then split into fields. Text
// that does not parse is shown as a default PttChoice, whatever the failed parse left behind.
void PttChoiceBox::ShowConfigured() {
  PttChoice choice;
  std::string error;
  if (!ParsePttChoice(PttTextOf(station_.ConfiguredPtt()), choice, error)) choice = PttChoice{};
  const PttFields fields = PttFieldsOf(choice);
  kind_->setCurrentIndex(static_cast<int>(fields.kind));
  // The index signal is sent only on a change, so the page is set here too and does not depend on
  // it.
  pages_->setCurrentIndex(static_cast<int>(fields.kind));
  // Looks the port up by name, not by the text shown. A port missing from the list gives -1, and
  // its name is then put in the box as if typed.
  const int item = serialPort_->findData(Q(fields.device));
  if (fields.kind == PttKind::Serial && item >= 0) {
    serialPort_->setCurrentIndex(item);
  } else if (fields.kind == PttKind::Serial) {
    serialPort_->setCurrentText(Q(fields.device));
  }
  // An empty host or port is shown filled in, so Choice() reads back localhost and 4532 unless the
  // user edits them.
  host_->setText(Q(fields.host.empty() ? "localhost" : fields.host));
  port_->setText(Q(fields.port.empty() ? "4532" : fields.port));
  model_->ShowModel(Q(fields.model));
  baud_->setText(Q(fields.baud));
  // The fields have one device for three kinds, so it is put only in the edit of the kind it
  // belongs to; the other edits keep what they held.
  if (fields.kind == PttKind::HamlibRig) rigDevice_->setText(Q(fields.device));
  if (fields.kind == PttKind::Cm108) cm108Device_->setText(Q(fields.device));
}

// Goes by the text, not the current index: typing in an editable box can leave the index on the
// item chosen before, which would give the wrong port.
std::string PttChoiceBox::SerialDevice() const {
  // An item chosen stands for its port's name; anything else is the port as typed.
  const QString text = serialPort_->currentText();
  const int item = serialPort_->findText(text);
  return (item >= 0 ? serialPort_->itemData(item).toString() : text).toStdString();
}

// Gathers the fields as they stand and leaves the judging to PttChoiceOfFields(). The device comes
// from the page of the chosen kind, so a device left on another page has no effect.
bool PttChoiceBox::Choice(PttChoice& choice, std::string& error) const {
  PttFields fields;
  fields.kind = static_cast<PttKind>(kind_->currentIndex());
  switch (fields.kind) {
    case PttKind::Serial:
      fields.device = SerialDevice();
      break;
    case PttKind::HamlibRig:
      fields.device = rigDevice_->text().toStdString();
      break;
    case PttKind::Cm108:
      fields.device = cm108Device_->text().toStdString();
      break;
    default:
      break;
  }
  fields.host = host_->text().toStdString();
  fields.port = port_->text().toStdString();
  fields.model = model_->ModelNumber().toStdString();
  fields.baud = baud_->text().toStdString();
  return PttChoiceOfFields(fields, choice, error);
}

void PttChoiceBox::TestPtt() {
  // Run before Opening() is asked about, since it may put another PTT in use, and that one's
  // opening is what the test must then wait for.
  if (beforeTest_ && !beforeTest_()) return;
  // A new number makes every timer of an earlier test stale, as each compares its own with
  // testRun_.
  const int run = ++testRun_;
  if (!station_.Ptt().Opening()) {
    KeyForTest(run);
    return;
  }
  // A rig through Hamlib, or rigctld, is opened on a worker: a choice just put in use is keyed
  // once its opening has answered.
  Say(QStringLiteral("Opening the PTT ..."), false);
  test_->setEnabled(false);
  WaitForOpening(run, kOpeningLooks);
}

// Looks again every kOpeningLookMs through a chain of single shots, so the window stays
// responsive. Starting from 150 looks at 100 ms, the last comes after about 15 s; with one look
// left it goes on to key even if the PTT is still opening, and StartPttTest() decides the outcome.
void PttChoiceBox::WaitForOpening(int run, int looksLeft) {
  QTimer::singleShot(kOpeningLookMs, this, [this, run, looksLeft] {
    // EndTest() during the wait has moved the number on and enabled the button itself, so nothing
    // is left to do here.
    if (run != testRun_) return;
    if (station_.Ptt().Opening() && looksLeft > 1) {
      WaitForOpening(run, looksLeft - 1);
      return;
    }
    // Enabled before keying, so a start that is refused leaves the button usable; KeyForTest()
    // disables it again once the PTT is up.
    test_->setEnabled(true);
    KeyForTest(run);
  });
}

void PttChoiceBox::KeyForTest(int run) {
  std::string error;
  if (!station_.StartPttTest(error)) {
    Say(QStringLiteral("Test PTT: ") + Q(error), true);
    return;
  }
  Say(QStringLiteral("PTT keyed ..."), false);
  test_->setEnabled(false);
  // On the window's thread, owned by the box: a box closed or gone takes the timer with it,
  // and its dialog's close has dropped the PTT already.
  QTimer::singleShot(kTestMs, this, [this, run] {
    if (run != testRun_ || !station_.PttTestOn()) return;
    // The PTT is dropped before its state is examined, so it comes down whether the rig keyed or
    // not.
    EndTest();
    // A rig answers on its own thread: one that failed to key is known only by now.
    PttPort& ptt = station_.Ptt();
    if (ptt.Missing()) {
      Say(QStringLiteral("Test PTT: ") + Q(ptt.PortDescription() + ": " + ptt.LastError()), true);
      return;
    }
    Say(QStringLiteral("PTT keyed for 1 s"), false);
  });
}

// Moving the number on stops a pending wait from keying later and a pending release from acting
// twice. It may be called with no test running, as the dialog does each time it closes.
void PttChoiceBox::EndTest() {
  ++testRun_;
  station_.EndPttTest();
  test_->setEnabled(true);
}

void PttChoiceBox::Say(const QString& text, bool failed) {
  if (result_) result_(text, failed);
}

}  // namespace tarnwick
