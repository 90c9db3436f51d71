// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <string>
#include <vector>

class QComboBox;

namespace tarnwick {

// A sound device as the operator chooses it: its name, which the settings keep and the sound
// system knows it by, and what it is, in a few words ("pulse", "the PulseAudio sound server").
struct SoundDeviceEntry {
  std::string name;
  std::string description;
};

// The input and the output, each chosen from the devices present or typed (a card not plugged
// in now), with the station's default first. Each entry says what it is, so that "Default",
// "pulse" and "default" can be told apart.
class SoundDevicesBox : public QGroupBox {
 public:
  SoundDevicesBox(const std::vector<SoundDeviceEntry>& inputs,
                  const std::vector<SoundDeviceEntry>& outputs, const std::string& keptInput,
                  const std::string& keptOutput, QWidget* parent);

  // The devices chosen, by name; empty for the default.
  std::string Input() const;
  std::string Output() const;
  // How the choice reads, for the operator ("Default", or the device's name).
  QString InputShown() const;
  QString OutputShown() const;

  QComboBox* InputField() const { return input_; }
  QComboBox* OutputField() const { return output_; }

 private:
  QComboBox* input_ = nullptr;
  QComboBox* output_ = nullptr;
};

}  // namespace tarnwick
