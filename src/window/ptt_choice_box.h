// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <functional>
#include <string>
#include <vector>

#include "keying/ptt_choice.h"
#include "keying/rig_models.h"
#include "keying/serial_port_list.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tarnwick {

class RigModelBox;
class Station;

// What keys the transmitter, chosen field by field: none, a serial port's RTS, rigctld, a Hamlib
// rig found by maker and name, a CM108 interface; and Test PTT, which keys the PTT in use for
// kTestMs with no audio. The PTT dialog and the set-up assistant show it. Nothing of it touches
// the station once the box has gone: the test's timer ends with it.
class PttChoiceBox : public QGroupBox {
 public:
  PttChoiceBox(Station& station, const std::vector<SerialPortEntry>& serialPorts,
               const std::vector<RigModel>& rigModels, QWidget* parent);

  static constexpr int kTestMs = 1000;
  // How long a test waits for a PTT still being opened (15 s): Hamlib's own bounds on an
  // opening, 1.5 s and rigctld's 3 s (keying/hamlib_lines.h), are well within it.
  static constexpr int kOpeningLookMs = 100;
  static constexpr int kOpeningLooks = 150;

  // Shows the PTT the files hold, as the Set-Up panel shows it, not one the command line gave.
  void ShowConfigured();
  // The choice the fields make: false, with `error` one line naming the field, when they make
  // none.
  bool Choice(PttChoice& choice, std::string& error) const;
  void TestPtt();
  // Drops a test's PTT, if one is up.
  void EndTest();
  // Where what the box has to say goes: a test's outcome, `failed` when it is a fault.
  void OnResult(std::function<void(const QString& text, bool failed)> result) {
    result_ = std::move(result);
  }
  // Run as Test PTT is pressed, before the PTT in use is keyed: where the box's choice is put in
  // use first. A false leaves the test undone (what went wrong is said by `prepare`).
  void BeforeTest(std::function<bool()> prepare) { beforeTest_ = std::move(prepare); }

 private:
  void Say(const QString& text, bool failed);
  void WaitForOpening(int run, int looksLeft);
  void KeyForTest(int run);
  std::string SerialDevice() const;

  Station& station_;
  QComboBox* kind_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QComboBox* serialPort_ = nullptr;
  QLineEdit* host_ = nullptr;
  QLineEdit* port_ = nullptr;
  RigModelBox* model_ = nullptr;
  QLineEdit* rigDevice_ = nullptr;
  QLineEdit* baud_ = nullptr;
  QLineEdit* cm108Device_ = nullptr;
  QPushButton* test_ = nullptr;
  int testRun_ = 0;  // counts the tests, so a timer of one gone by ends nothing
  std::function<void(const QString&, bool)> result_;
  std::function<bool()> beforeTest_;
};

}  // namespace tarnwick
