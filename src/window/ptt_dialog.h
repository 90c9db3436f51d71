#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "keying/serial_port_list.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tarnwick {

class Station;

// What the dialog offers to choose from: the serial ports present and the sound devices.
struct PttDialogLists {
  std::vector<SerialPortEntry> serialPorts;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// The PTT (none, a serial port's RTS, rigctld, a Hamlib rig, a CM108 interface), the sound
// devices and the dial put right (the dial offset and the sound card's clock error), chosen in
// the window. Not modal: receiving, the schedule and the supervision of the
// devices go on while it is open. OK and Apply keep the choice and open the PTT on it; Test PTT
// keys the PTT in use for kTestMs with no audio. Nothing of it touches the station once the
// station has gone: the test's timer ends with the dialog, and the station drops its own test.
class PttDialog : public QDialog {
 public:
  PttDialog(Station& station, PttDialogLists lists, QWidget* parent);

  static constexpr int kTestMs = 1000;

  // The choice in the fields kept and applied: false, with the reason shown, when it is refused.
  bool Apply();
  void TestPtt();
  // What the dialog last told the operator.
  QString Result() const;

  void done(int result) override;

 private:
  QWidget* BuildPttFields();
  QWidget* BuildSoundFields();
  QWidget* BuildTuningFields();
  void ShowChoice();
  void ShowResult(const QString& text, bool failed);
  void EndTest();
  std::string SerialDevice() const;

  Station& station_;
  PttDialogLists lists_;
  QComboBox* kind_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QComboBox* serialPort_ = nullptr;
  QLineEdit* host_ = nullptr;
  QLineEdit* port_ = nullptr;
  QLineEdit* model_ = nullptr;
  QLineEdit* rigDevice_ = nullptr;
  QLineEdit* baud_ = nullptr;
  QLineEdit* cm108Device_ = nullptr;
  QComboBox* input_ = nullptr;
  QComboBox* output_ = nullptr;
  QLineEdit* dialOffset_ = nullptr;
  QLineEdit* clockPpm_ = nullptr;
  QLabel* result_ = nullptr;
  QPushButton* test_ = nullptr;
  int testRun_ = 0;  // counts the tests, so a timer of one gone by ends nothing
};

// Opens the dialog, or brings the one open to the front.
void ShowPttDialog(QWidget& window, Station& station, PttDialogLists lists);

}  // namespace tarnwick
