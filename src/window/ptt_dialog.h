// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "keying/rig_models.h"
#include "keying/serial_port_list.h"
#include "window/sound_devices_box.h"

class QLabel;
class QLineEdit;

namespace tarnwick {

class PttChoiceBox;
class Station;

// What the dialog offers to choose from: the serial ports present, the sound devices and the
// rig models Hamlib knows.
struct PttDialogLists {
  std::vector<SerialPortEntry> serialPorts;
  std::vector<SoundDeviceEntry> inputs;
  std::vector<SoundDeviceEntry> outputs;
  std::vector<RigModel> rigModels;
};

// The PTT (none, a serial port's RTS, rigctld, a Hamlib rig, a CM108 interface), the sound
// devices and the dial put right (the dial offset and the sound card's clock error), chosen in
// the window. Not modal: receiving, the schedule and the supervision of the
// devices go on while it is open. OK and Apply keep the choice and open the PTT on it; Test PTT
// keys the PTT in use for PttChoiceBox::kTestMs with no audio. Nothing of it touches the station
// once the station has gone: the test's timer ends with the dialog, and the station drops its
// own test.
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
  QWidget* BuildTuningFields();
  void ShowResult(const QString& text, bool failed);

  Station& station_;
  PttChoiceBox* ptt_ = nullptr;
  SoundDevicesBox* sound_ = nullptr;
  QLineEdit* dialOffset_ = nullptr;
  QLineEdit* clockPpm_ = nullptr;
  QLabel* result_ = nullptr;
};

// Opens the dialog, or brings the one open to the front.
void ShowPttDialog(QWidget& window, Station& station, PttDialogLists lists);

}  // namespace tarnwick
