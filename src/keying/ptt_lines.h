// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "keying/serial_lines.h"

namespace tarnwick {

// The PTT the station's name for it stands for: a serial port's lines, or a PTT through Hamlib
// ("rigctld:...", "hamlib:...", "cm108:..."). Opening one lets the other go, so the station
// never keys two.
class PttLines final : public SerialLines {
 public:
  PttLines(SerialLines& serial, SerialLines& rig) : serial_(serial), rig_(rig) {}

  bool Open(const std::string& name) override;
  OpenAnswer LastOpen() override { return active_->LastOpen(); }
  bool SetRts(bool on) override { return active_->SetRts(on); }
  bool SetDtr(bool on) override { return active_->SetDtr(on); }
  bool Check() override { return active_->Check(); }
  void Close() override;
  void CloseForExit() override;
  std::string Device() const override { return active_->Device(); }
  std::string Error() const override { return active_->Error(); }
  void SetFailureNotice(std::function<void()> notice) override;
  void SetOpenedNotice(std::function<void()> notice) override { rig_.SetOpenedNotice(notice); }
  void SetDialNotice(std::function<void(double)> notice) override { rig_.SetDialNotice(notice); }

 private:
  SerialLines& serial_;
  SerialLines& rig_;
  SerialLines* active_ = &serial_;
};

}  // namespace tarnwick
