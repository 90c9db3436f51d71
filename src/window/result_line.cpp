// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/result_line.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include "station/station.h"
#include "window/ptt_choice_box.h"
#include "window/sound_devices_box.h"

namespace tarnwick {

void ShowResultLine(QLabel& line, const QString& text, bool failed) {
  line.setText(text);
  // Red by the palette: a style sheet, once cleared, left the line in the desktop's small print
  // beside the dialog's grown text.
  QPalette palette = line.parentWidget()->palette();
  if (failed) palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
  line.setPalette(palette);
}

bool KeepChosenPtt(Station& station, PttChoiceBox& box, const PttChoice& choice, QString& refusal) {
  box.EndTest();
  std::string error;
  if (!station.ChoosePtt(choice, error)) {
    refusal = QStringLiteral("The PTT is not changed: ") + QString::fromStdString(error);
    return false;
  }
  return true;
}

bool KeepChosenSoundDevices(Station& station, const SoundDevicesBox& box, QString& refusal) {
  std::string error;
  if (!station.KeepSoundDevices(box.Input(), box.Output(), error)) {
    refusal = QStringLiteral("The sound devices are not kept: ") + QString::fromStdString(error);
    return false;
  }
  return true;
}

}  // namespace tarnwick
