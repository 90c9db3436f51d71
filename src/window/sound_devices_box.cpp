// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/sound_devices_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace tarnwick {

namespace {

const QString kDefault = QStringLiteral("Default");

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString Shown(const SoundDeviceEntry& entry) {
  if (entry.description.empty()) return Q(entry.name);
  return Q(entry.name) + QStringLiteral(" - ") + Q(entry.description);
}

QComboBox* SoundCombo(const QString& name, const std::vector<SoundDeviceEntry>& devices,
                      const std::string& kept, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  // Editable: a kept card that is not plugged in now is shown, and kept, as it stands.
  combo->setEditable(true);
  // The station's own default, which names no device: ALSA's "default" where there is one.
  combo->addItem(kDefault + QStringLiteral(" - as with nothing chosen: ALSA's default device"),
                 QString());
  for (const SoundDeviceEntry& device : devices) combo->addItem(Shown(device), Q(device.name));
  const int item = combo->findData(Q(kept));
  if (item >= 0) {
    combo->setCurrentIndex(item);
  } else {
    combo->setCurrentText(Q(kept));
  }
  // Long descriptions make a wide list, not a wide dialog.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(24);
  return combo;
}

std::string Choice(const QComboBox* combo) {
  // An item chosen stands for its device's name; anything else is a device as typed.
  const QString text = combo->currentText().trimmed();
  const int item = combo->findText(combo->currentText());
  if (item >= 0) return combo->itemData(item).toString().toStdString();
  return text == kDefault ? std::string() : text.toStdString();
}

QString ShownChoice(const QComboBox* combo) {
  const std::string name = Choice(combo);
  return name.empty() ? kDefault : Q(name);
}

}  // namespace

SoundDevicesBox::SoundDevicesBox(const std::vector<SoundDeviceEntry>& inputs,
                                 const std::vector<SoundDeviceEntry>& outputs,
                                 const std::string& keptInput, const std::string& keptOutput,
                                 QWidget* parent)
    : QGroupBox(QStringLiteral("Sound devices"), parent) {
  auto* form = new QFormLayout(this);
  input_ = SoundCombo(QStringLiteral("InputDevice"), inputs, keptInput, this);
  output_ = SoundCombo(QStringLiteral("OutputDevice"), outputs, keptOutput, this);
  form->addRow(QStringLiteral("Input"), input_);
  form->addRow(QStringLiteral("Output"), output_);
  // The devices chosen are opened at once; a file the command line named for this run stays.
  // Its line broken here: a label that breaks its own lines was cut at its foot where a dialog
  // or a wizard page sized itself by its least height.
  auto* note = new QLabel(QStringLiteral("Used at once. A WAV file given on the command line\n"
                                         "stays in use until the next start."),
                          this);
  form->addRow(note);
}

std::string SoundDevicesBox::Input() const {
  return Choice(input_);
}

std::string SoundDevicesBox::Output() const {
  return Choice(output_);
}

QString SoundDevicesBox::InputShown() const {
  return ShownChoice(input_);
}

QString SoundDevicesBox::OutputShown() const {
  return ShownChoice(output_);
}

}  // namespace tarnwick
