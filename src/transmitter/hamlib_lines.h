#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "audio/card_worker.h"
#include "transmitter/serial_lines.h"

namespace tarnwick {

// PTT through Hamlib, in place of a serial port's RTS: the rig's own PTT command (CAT), through
// rigctld (which shares the rig with the other programs that talk to it) or through the rig
// model's driver on its serial device, or the GPIO line of a CM108 sound interface. There is
// no key line: the Morse ident goes out as audio. While the rig is held its dial frequency is
// read at every check, for the window and the published pictures.
//
// A rig can take its time or not answer at all (a radio switched off, a daemon stopped), so
// no Hamlib call is made on the caller's thread: they run one after another on a worker of
// their own. An open or a close is waited for at most a bound; a PTT change is not waited for,
// and what it finds is told through the failure notice. A rig that does not answer its
// reading for two checks in a row counts as failed too. A worker stuck in a call is left to
// itself, and the next open has a new one.
class HamlibLines final : public SerialLines {
 public:
  static constexpr std::chrono::milliseconds kOpenBound{1500};
  static constexpr std::chrono::milliseconds kCloseBound{500};

  HamlibLines();
  ~HamlibLines() override;
  HamlibLines(const HamlibLines&) = delete;
  HamlibLines& operator=(const HamlibLines&) = delete;

  // `name`: "rigctld:HOST:PORT", "hamlib:MODEL:DEVICE[:BAUD]" or "cm108:DEVICE".
  bool Open(const std::string& name) override;
  // Queued for the rig; false only once the rig has failed.
  bool SetRts(bool on) override;
  bool SetDtr(bool) override { return true; }
  // False once the rig has failed; otherwise asks it for its dial frequency.
  bool Check() override;
  // PTT off and the rig let go, waited for at most kCloseBound.
  void Close() override;
  std::string Device() const override { return name_; }
  std::string Error() const override;
  // Called on the rig's worker when a call on the rig fails.
  void SetFailureNotice(std::function<void()> notice) override { failureNotice_ = notice; }
  // Called on the rig's worker with each dial frequency read, in hertz.
  void SetDialNotice(std::function<void(double hertz)> notice) override { dialNotice_ = notice; }

  // The state one opening shares with the worker.
  struct Rig;

 private:
  std::unique_ptr<CardWorker> worker_;
  std::shared_ptr<Rig> rig_;  // while held
  std::function<void()> failureNotice_;
  std::function<void(double)> dialNotice_;
  std::string name_;
  std::string error_;  // why the last open failed
};

}  // namespace tarnwick
