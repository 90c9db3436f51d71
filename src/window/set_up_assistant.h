// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWizard>
#include <functional>

#include "controls/controls.h"
#include "state/input_level.h"
#include "window/ptt_dialog.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace tarnwick {

class MainWindow;
class PttChoiceBox;
class SoundDevicesBox;
class Station;

// A few pages through what a station needs before it transmits: the callsign it identifies
// with, what keys the transmitter (tried with Test PTT) and the sound devices, with the input's
// level shown as it comes in. Each page keeps its choice as Next or Finish is pressed, as the
// Set-Up panel and the PTT dialog keep theirs; a page whose choice is refused stays, saying
// why. Not modal: the station receives behind it.
class SetUpAssistant : public QWizard {
 public:
  // `controls` are the window's: the level is judged at its Sensitivity.
  SetUpAssistant(Station& station, Controls& controls, PttDialogLists lists, QWidget* parent);

  enum PageId { kCallsignPage, kPttPage, kSoundPage };

  // What the pages said last (a refusal, a test's outcome, the devices taken).
  QString Result() const;
  // The input level as the sound page shows it.
  QString LevelShown() const;
  // Looks at the input once, as the page's timer does four times a second.
  void LookAtInput();

  void done(int result) override;

 private:
  void ShowResult(const QString& text, bool failed);
  bool KeepCallsign();
  bool KeepPtt();
  bool KeepSoundDevices();

  Station& station_;
  Controls& controls_;
  QLineEdit* callsign_ = nullptr;
  PttChoiceBox* ptt_ = nullptr;
  SoundDevicesBox* sound_ = nullptr;
  QLabel* level_ = nullptr;
  QProgressBar* levelBar_ = nullptr;
  QLabel* result_ = nullptr;
  long long blocksSeen_ = -1;
  int looksWithoutBlock_ = 0;
};

// The input's level as the assistant says it: the noise and the station's word on it as the I/P
// Level lamp's tip says them ("Noise -30 dBFS: good"), with what to do about it.
QString LevelText(const InputLevelReading& reading, int sensitivity);

// Opens the assistant, or brings the one open to the front.
void ShowSetUpAssistant(MainWindow& window, Station& station, PttDialogLists lists);

// The File menu's item opens the assistant; a start that found no configuration file offers it
// once the operator has closed the box that says so (at once where no box is shown). Call
// before the window is first shown.
void WireSetUpAssistant(MainWindow& window, Station& station,
                        std::function<PttDialogLists()> presentLists);

}  // namespace tarnwick
