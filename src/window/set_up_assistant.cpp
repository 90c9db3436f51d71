// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/set_up_assistant.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>
#include <algorithm>
#include <array>
#include <cmath>

#include "base/settings_file.h"
#include "receiver/input_level.h"
#include "station/station.h"
#include "window/box_places.h"
#include "window/handler_guard.h"
#include "window/main_window.h"
#include "window/ptt_choice_box.h"
#include "window/result_line.h"
#include "window/sound_devices_box.h"
#include "window/text_boxes/station_text.h"
#include "window/window_font.h"

namespace tarnwick {

namespace {

// A block comes every 0.37 s: four looks a second see each one, and twelve looks with none
// (3 s) is an input that has stopped.
constexpr int kLookMs = 250;
constexpr int kLooksToSilence = 12;
// The bar shows the noise from -60 dBFS, where weak signals are lost whatever the Sensitivity,
// to full scale.
constexpr int kBarFloorDb = -60;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Lines broken by hand, not by the label: a wizard sizes its pages by their widest line and
// their least height, and a wrapped text was cut at the foot once the dialogs' text grew.
QLabel* Words(const QString& text, QWidget* parent) {
  return new QLabel(text, parent);
}

// A page whose Next (or Finish) keeps its choice first, and stays where the choice is refused.
class KeepingPage : public QWizardPage {
 public:
  KeepingPage(const QString& title, std::function<bool()> keep, QWidget* parent)
      : QWizardPage(parent), keep_(std::move(keep)) {
    setTitle(title);
  }
  bool validatePage() override { return keep_(); }

 private:
  std::function<bool()> keep_;
};

}  // namespace

QString LevelText(const InputLevelReading& reading, int sensitivity) {
  if (reading.word == InputLevelWord::Unknown) return QStringLiteral("Measuring the noise ...");
  QString text = QString::fromStdString(LevelLine(reading));
  const std::string advice = LevelAdvice(reading, sensitivity);
  // On lines of their own, as the dialog breaks no line.
  if (!advice.empty()) {
    text += QStringLiteral("\n") +
            QString::fromStdString(advice).replace(QStringLiteral("; "), QStringLiteral(";\n"));
  }
  return text;
}

SetUpAssistant::SetUpAssistant(Station& station, Controls& controls, PttDialogLists lists,
                               QWidget* parent)
    : QWizard(parent), station_(station), controls_(controls) {
  setObjectName(QStringLiteral("SetUpAssistant"));
  setWindowTitle(QStringLiteral("Set-Up Assistant"));
  setModal(false);
  // The plain pages: the same on every desktop, and no picture to scale.
  setWizardStyle(QWizard::ClassicStyle);

  auto* callsignPage = new KeepingPage(
      QStringLiteral("Your callsign"), [this] { return KeepCallsign(); }, this);
  auto* callsignLayout = new QVBoxLayout(callsignPage);
  callsignLayout->addWidget(
      Words(QStringLiteral("The station identifies with it in Morse whenever it transmits.\n"
                           "It is kept in QUAMBIX.INI, as Set Up keeps it."),
            callsignPage));
  callsign_ = new QLineEdit(Q(station_.ConfiguredCallsign()), callsignPage);
  callsign_->setObjectName(QStringLiteral("AssistantCallsign"));
  callsign_->setPlaceholderText(QStringLiteral("G4ABC"));
  callsignLayout->addWidget(callsign_);
  callsignLayout->addStretch();
  setPage(kCallsignPage, callsignPage);

  auto* pttPage = new KeepingPage(
      QStringLiteral("What keys the transmitter"), [this] { return KeepPtt(); }, this);
  auto* pttLayout = new QVBoxLayout(pttPage);
  pttLayout->addWidget(
      Words(QStringLiteral("Choose what puts the transmitter on the air, then press Test PTT:\n"
                           "it should transmit for a second, with no audio."),
            pttPage));
  ptt_ = new PttChoiceBox(station_, lists.serialPorts, lists.rigModels, pttPage);
  ptt_->OnResult([this](const QString& text, bool failed) { ShowResult(text, failed); });
  // The test keys the PTT in use: the one chosen here is put in use first.
  ptt_->BeforeTest([this] { return KeepPtt(); });
  pttLayout->addWidget(ptt_);
  setPage(kPttPage, pttPage);

  auto* soundPage = new KeepingPage(
      QStringLiteral("Sound devices"), [this] { return KeepSoundDevices(); }, this);
  auto* soundLayout = new QVBoxLayout(soundPage);
  soundLayout->addWidget(
      Words(QStringLiteral("The input hears the receiver; the output feeds the transmitter.\n"
                           "A device chosen is used at once. Set the receiver's audio so that\n"
                           "the noise reads good: between %1 and %2 dBFS at Sensitivity 10,\n"
                           "as the I/P Level lamp's tip says.")
                .arg(kLowestNoiseDbfs)
                .arg(kHighestNoiseDbfs),
            soundPage));
  sound_ = new SoundDevicesBox(lists.inputs, lists.outputs,
                               station_.KeptSoundDevice(kInputDeviceSetting),
                               station_.KeptSoundDevice(kOutputDeviceSetting), soundPage);
  // The page's title names the box already: "Sound devices" stood twice, one over the other.
  sound_->setTitle(QString());
  soundLayout->addWidget(sound_);
  for (QComboBox* field : {sound_->InputField(), sound_->OutputField()}) {
    connect(field, &QComboBox::activated, this, [this] { KeepSoundDevices(); });
  }
  level_ = new QLabel(soundPage);
  level_->setObjectName(QStringLiteral("AssistantInputLevel"));
  level_->setTextFormat(Qt::PlainText);
  soundLayout->addWidget(level_);
  levelBar_ = new QProgressBar(soundPage);
  levelBar_->setObjectName(QStringLiteral("AssistantLevelBar"));
  levelBar_->setRange(kBarFloorDb, 0);
  levelBar_->setTextVisible(false);
  levelBar_->setValue(kBarFloorDb);
  soundLayout->addWidget(levelBar_);
  setPage(kSoundPage, soundPage);

  // Beside the buttons, on every page: what the last step said.
  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("AssistantResult"));
  result_->setTextFormat(Qt::PlainText);
  result_->hide();
  connect(this, &QWizard::currentIdChanged, this,
          [this, layouts = std::array{callsignLayout, pttLayout, soundLayout}](int id) {
            // The result line follows the page shown, under its fields; a new page starts
            // with nothing said.
            if (id < 0 || id >= static_cast<int>(layouts.size())) return;
            layouts[static_cast<std::size_t>(id)]->addWidget(result_);
            ShowResult(QString(), false);
            // Once the page has taken its size.
            QTimer::singleShot(0, this, [this] { KeepOnScreen(*this); });
          });

  auto* looks = new QTimer(this);
  looks->setInterval(kLookMs);
  connect(looks, &QTimer::timeout, this, [this] { LookAtInput(); });
  looks->start();
  LookAtInput();
}

void SetUpAssistant::LookAtInput() {
  const long long blocks = station_.Receive().BlocksAnalysed();
  if (blocks == blocksSeen_) {
    if (++looksWithoutBlock_ == kLooksToSilence) {
      level_->setText(QStringLiteral("Input: nothing comes in"));
      levelBar_->setValue(kBarFloorDb);
    }
    return;
  }
  blocksSeen_ = blocks;
  looksWithoutBlock_ = 0;
  const InputLevelReading& reading = station_.State().InputLevel;
  level_->setText(LevelText(reading, controls_.Position(Component::TrackBar1)));
  const bool measured =
      reading.word != InputLevelWord::Unknown && reading.word != InputLevelWord::Silent;
  levelBar_->setValue(
      measured ? std::clamp(static_cast<int>(std::lround(reading.noiseDbfs)), kBarFloorDb, 0)
               : kBarFloorDb);
}

QString SetUpAssistant::LevelShown() const {
  return level_->text();
}

bool SetUpAssistant::KeepCallsign() {
  std::string error;
  if (!station_.KeepCallsign(callsign_->text().toStdString(), error)) {
    ShowResult(Q(error), true);
    return false;
  }
  ShowResult(QString(), false);
  return true;
}

bool SetUpAssistant::KeepPtt() {
  PttChoice choice;
  std::string error;
  if (!ptt_->Choice(choice, error)) {
    ShowResult(Q(error), true);
    return false;
  }
  QString refusal;
  if (!KeepChosenPtt(station_, *ptt_, choice, refusal)) {
    ShowResult(refusal, true);
    return false;
  }
  ShowResult(QStringLiteral("PTT: ") + Q(PttTextOf(PttNameOf(choice))), false);
  return true;
}

bool SetUpAssistant::KeepSoundDevices() {
  QString refusal;
  if (!KeepChosenSoundDevices(station_, *sound_, refusal)) {
    ShowResult(refusal, true);
    return false;
  }
  ShowResult(QStringLiteral("Input %1, output %2").arg(sound_->InputShown(), sound_->OutputShown()),
             false);
  return true;
}

QString SetUpAssistant::Result() const {
  return result_->text();
}

void SetUpAssistant::ShowResult(const QString& text, bool failed) {
  ShowResultLine(*result_, text, failed);
  result_->setVisible(!text.isEmpty());
}

void SetUpAssistant::done(int result) {
  // Finish, Cancel, Escape and the close box all come here: no test outlives the assistant.
  ptt_->EndTest();
  QWizard::done(result);
}

void ShowSetUpAssistant(MainWindow& window, Station& station, PttDialogLists lists) {
  auto* open = window.findChild<SetUpAssistant*>(QStringLiteral("SetUpAssistant"));
  if (open == nullptr) {
    open = new SetUpAssistant(station, window, std::move(lists), &window);
    open->setAttribute(Qt::WA_DeleteOnClose);
    open->setFont(DialogsFont());
    open->adjustSize();
    open->show();
    PlaceApartFromOpenBoxes(*open);
  }
  open->show();
  open->raise();
  open->activateWindow();
}

void WireSetUpAssistant(MainWindow& window, Station& station,
                        std::function<PttDialogLists()> presentLists) {
  const auto show = [&window, &station, presentLists = std::move(presentLists)] {
    RunGuarded(window, [&] { ShowSetUpAssistant(window, station, presentLists()); });
  };
  QObject::connect(window.SetUpAssistantAction(), &QAction::triggered, &window, show);
  station.WatchStartUp([&window, &station, show] {
    if (!station.StartedWithoutConfiguration()) return;
    // The box that says so stays as it always was; the assistant comes when it is closed.
    QMessageBox* box = window.Warnings().BoxOf(ToWindowText(kStationTitle),
                                               ToWindowText(Station::kNoConfigurationText));
    if (box == nullptr) {
      show();
      return;
    }
    QObject::connect(box, &QDialog::finished, &window, show);
  });
}

}  // namespace tarnwick
