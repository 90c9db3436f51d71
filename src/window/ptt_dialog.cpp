#include "window/ptt_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/settings_file.h"
#include "keying/ptt_fields.h"
#include "station/station.h"

namespace tarnwick {

namespace {

const char* const kKinds[] = {"None", "Serial port RTS", "rigctld", "Hamlib rig", "CM108"};
const QString kDefault = QStringLiteral("Default");

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QLineEdit* Edit(const QString& name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QComboBox* SoundCombo(const QString& name, const std::vector<std::string>& devices,
                      const std::string& kept, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  // Editable: a kept card that is not plugged in now is shown, and kept, as it stands.
  combo->setEditable(true);
  combo->addItem(kDefault);
  for (const std::string& device : devices) combo->addItem(Q(device));
  combo->setCurrentText(kept.empty() ? kDefault : Q(kept));
  return combo;
}

std::string SoundChoice(const QComboBox* combo) {
  const QString text = combo->currentText().trimmed();
  return text.isEmpty() || text == kDefault ? std::string() : text.toStdString();
}

}  // namespace

PttDialog::PttDialog(Station& station, PttDialogLists lists, QWidget* parent)
    : QDialog(parent), station_(station), lists_(std::move(lists)) {
  setObjectName(QStringLiteral("PttDialog"));
  setWindowTitle(QStringLiteral("PTT and Sound Devices"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildPttFields());
  layout->addWidget(BuildSoundFields());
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
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (Apply()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
          [this] { Apply(); });
  ShowChoice();
}

QWidget* PttDialog::BuildPttFields() {
  auto* group = new QGroupBox(QStringLiteral("PTT"), this);
  auto* form = new QFormLayout(group);
  kind_ = new QComboBox(group);
  kind_->setObjectName(QStringLiteral("PttKind"));
  for (const char* kind : kKinds) kind_->addItem(QString::fromLatin1(kind));
  form->addRow(QStringLiteral("Keyed by"), kind_);

  pages_ = new QStackedWidget(group);
  pages_->addWidget(new QLabel(QStringLiteral("The station keys no PTT."), pages_));

  auto* serial = new QWidget(pages_);
  auto* serialForm = new QFormLayout(serial);
  serialPort_ = new QComboBox(serial);
  serialPort_->setObjectName(QStringLiteral("PttSerialPort"));
  // Editable: a port not plugged in now, or one the list does not know, may be typed.
  serialPort_->setEditable(true);
  for (const SerialPortEntry& entry : lists_.serialPorts) {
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
  model_ = Edit(QStringLiteral("PttModel"), rig);
  rigDevice_ = Edit(QStringLiteral("PttRigDevice"), rig);
  baud_ = Edit(QStringLiteral("PttBaud"), rig);
  baud_->setPlaceholderText(QStringLiteral("the model's default"));
  rigForm->addRow(QStringLiteral("Model number"), model_);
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
  connect(kind_, &QComboBox::currentIndexChanged, pages_, &QStackedWidget::setCurrentIndex);

  test_ = new QPushButton(QStringLiteral("Test PTT"), group);
  test_->setObjectName(QStringLiteral("PttTest"));
  test_->setToolTip(QStringLiteral("Keys the PTT in use for 1 s, with no audio"));
  connect(test_, &QPushButton::clicked, this, [this] { TestPtt(); });
  form->addRow(test_);
  return group;
}

QWidget* PttDialog::BuildSoundFields() {
  auto* group = new QGroupBox(QStringLiteral("Sound devices"), this);
  auto* form = new QFormLayout(group);
  input_ = SoundCombo(QStringLiteral("InputDevice"), lists_.inputs,
                      station_.KeptSoundDevice(kInputDeviceSetting), group);
  output_ = SoundCombo(QStringLiteral("OutputDevice"), lists_.outputs,
                       station_.KeptSoundDevice(kOutputDeviceSetting), group);
  form->addRow(QStringLiteral("Input"), input_);
  form->addRow(QStringLiteral("Output"), output_);
  // The devices chosen are opened at once; a file the command line named for this run stays.
  auto* note = new QLabel(
      QStringLiteral("Used at once. A WAV file given on the command line stays in use until the "
                     "next start."),
      group);
  note->setWordWrap(true);
  form->addRow(note);
  return group;
}

QWidget* PttDialog::BuildTuningFields() {
  auto* group = new QGroupBox(QStringLiteral("The dial put right"), this);
  auto* form = new QFormLayout(group);
  const StationState& state = station_.State();
  const auto shown = [](double value) {
    return value == 0.0 ? QStringLiteral("0") : QString::number(value, 'g', 12);
  };
  dialOffset_ = Edit(QStringLiteral("DialOffset"), group);
  dialOffset_->setText(shown(state.DialOffsetHz));
  dialOffset_->setToolTip(
      QStringLiteral("What the rig's dial reads low, in hertz: a known carrier (a beacon, a "
                     "time-signal station) heard 5 Hz under its frequency is an offset of +5"));
  clockPpm_ = Edit(QStringLiteral("SoundClockPpm"), group);
  clockPpm_->setText(shown(state.SoundClockPpm));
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

void PttDialog::ShowChoice() {
  // The PTT the files hold, as the Set-Up panel shows it, not one the command line gave.
  PttChoice choice;
  std::string error;
  if (!ParsePttChoice(PttTextOf(station_.ConfiguredPtt()), choice, error)) choice = PttChoice{};
  const PttFields fields = PttFieldsOf(choice);
  kind_->setCurrentIndex(static_cast<int>(fields.kind));
  pages_->setCurrentIndex(static_cast<int>(fields.kind));
  const int item = serialPort_->findData(Q(fields.device));
  if (fields.kind == PttKind::Serial && item >= 0) {
    serialPort_->setCurrentIndex(item);
  } else if (fields.kind == PttKind::Serial) {
    serialPort_->setCurrentText(Q(fields.device));
  }
  host_->setText(Q(fields.host.empty() ? "localhost" : fields.host));
  port_->setText(Q(fields.port.empty() ? "4532" : fields.port));
  model_->setText(Q(fields.model));
  baud_->setText(Q(fields.baud));
  if (fields.kind == PttKind::HamlibRig) rigDevice_->setText(Q(fields.device));
  if (fields.kind == PttKind::Cm108) cm108Device_->setText(Q(fields.device));
}

std::string PttDialog::SerialDevice() const {
  // An item chosen stands for its port's name; anything else is the port as typed.
  const QString text = serialPort_->currentText();
  const int item = serialPort_->findText(text);
  return (item >= 0 ? serialPort_->itemData(item).toString() : text).toStdString();
}

bool PttDialog::Apply() {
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
  fields.model = model_->text().toStdString();
  fields.baud = baud_->text().toStdString();
  PttChoice choice;
  std::string error;
  if (!PttChoiceOfFields(fields, choice, error)) {
    ShowResult(Q(error), true);
    return false;
  }
  double dialOffset = 0.0;
  double clockPpm = 0.0;
  if (!ParseDialOffset(dialOffset_->text().trimmed().toStdString(), dialOffset, error) ||
      !ParseClockPpm(clockPpm_->text().trimmed().toStdString(), clockPpm, error)) {
    ShowResult(Q(error), true);
    return false;
  }
  EndTest();
  if (!station_.ChoosePtt(choice, error)) {
    ShowResult(QStringLiteral("The PTT is not changed: ") + Q(error), true);
    return false;
  }
  if (!station_.KeepSoundDevices(SoundChoice(input_), SoundChoice(output_), error)) {
    ShowResult(QStringLiteral("The sound devices are not kept: ") + Q(error), true);
    return false;
  }
  if (!station_.KeepTuning(dialOffset, clockPpm, error)) {
    ShowResult(QStringLiteral("The dial offset is not kept: ") + Q(error), true);
    return false;
  }
  ShowResult(QStringLiteral("Kept: PTT %1, input %2, output %3, dial offset %4 Hz, clock %5 ppm")
                 .arg(Q(PttTextOf(PttNameOf(choice))), input_->currentText().trimmed(),
                      output_->currentText().trimmed(), QString::number(dialOffset, 'g', 12),
                      QString::number(clockPpm, 'g', 12)),
             false);
  return true;
}

void PttDialog::TestPtt() {
  std::string error;
  if (!station_.StartPttTest(error)) {
    ShowResult(QStringLiteral("Test PTT: ") + Q(error), true);
    return;
  }
  ShowResult(QStringLiteral("PTT keyed ..."), false);
  test_->setEnabled(false);
  const int run = ++testRun_;
  // On the window's thread, owned by the dialog: a dialog closed or gone takes the timer with
  // it, and its close has dropped the PTT already.
  QTimer::singleShot(kTestMs, this, [this, run] {
    if (run != testRun_ || !station_.PttTestOn()) return;
    EndTest();
    // A rig answers on its own thread: one that failed to key is known only by now.
    PttPort& ptt = station_.Ptt();
    if (ptt.Missing()) {
      ShowResult(QStringLiteral("Test PTT: ") + Q(ptt.PortDescription() + ": " + ptt.LastError()),
                 true);
      return;
    }
    ShowResult(QStringLiteral("PTT keyed for 1 s"), false);
  });
}

void PttDialog::EndTest() {
  ++testRun_;
  station_.EndPttTest();
  test_->setEnabled(true);
}

QString PttDialog::Result() const {
  return result_->text();
}

void PttDialog::ShowResult(const QString& text, bool failed) {
  result_->setText(text);
  result_->setStyleSheet(failed ? QStringLiteral("color: #b00000") : QString());
}

void PttDialog::done(int result) {
  // OK, Cancel, Escape and the close box all come here: no test outlives the dialog.
  EndTest();
  QDialog::done(result);
}

void ShowPttDialog(QWidget& window, Station& station, PttDialogLists lists) {
  auto* open = window.findChild<PttDialog*>(QStringLiteral("PttDialog"));
  if (open == nullptr) {
    open = new PttDialog(station, std::move(lists), &window);
    open->setAttribute(Qt::WA_DeleteOnClose);
  }
  open->show();
  open->raise();
  open->activateWindow();
}

}  // namespace tarnwick
