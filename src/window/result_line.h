// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

class QLabel;

namespace tarnwick {

class PttChoiceBox;
class SoundDevicesBox;
class Station;
struct PttChoice;

// The line under the PTT dialog's and the set-up assistant's fields that says what the last
// step did, in the dialog's own colour or red for a refusal.
void ShowResultLine(QLabel& line, const QString& text, bool failed);

// The steps both keep the same way: the PTT chosen in `box` put in use (its test ended first,
// so that no test keys the old line), and the sound devices chosen. False, with what the result
// line says of the refusal.
bool KeepChosenPtt(Station& station, PttChoiceBox& box, const PttChoice& choice, QString& refusal);
bool KeepChosenSoundDevices(Station& station, const SoundDevicesBox& box, QString& refusal);

}  // namespace tarnwick
