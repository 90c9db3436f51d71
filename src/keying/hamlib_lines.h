// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/card_worker.h"
#include "keying/ptt_choice.h"
#include "keying/serial_lines.h"

namespace tarnwick {

// PTT through Hamlib, in place of a serial port's RTS: the rig's own PTT command (CAT), through
// rigctld (which shares the rig with the other programs that talk to it) or through the rig
// model's driver on its serial device, or the GPIO line of a CM108 sound interface. There is
// no key line: the Morse ident goes out as audio. While the rig is held its dial frequency is
// read at every check, for the window and the published pictures.
//
// A rig can take its time or not answer at all (a radio switched off, a daemon stopped), so
// no Hamlib call is made on the caller's thread, and none is waited for there but at the exit:
// they run one after another on a worker of their own. An opening answers later (LastOpen and
// the opened notice); a PTT change and a check are queued, and what they find is told through
// the failure notice.
//
// The rig is never left keyed by the station. Every way of letting a rig go (a close, a rig
// given up as failed, another PTT chosen) sends PTT off first, queued so that it is never
// dropped: a worker held up in a call makes it when the call comes back. Every opening unkeys
// the rig before anything else, and the exit unkeys a rig that may still be keyed on a
// connection of its own should the one held not answer.
//
// What counts as a lost PTT: a PTT command that fails, or a rig that answers neither its dial
// nor its PTT. A dial reading that fails alone only hides the dial; a rig that has not answered
// the reading asked at the last check either is given up as failed.
class HamlibLines final : public SerialLines {
 public:
  // An opening not answered within this is given up: "no answer".
  static constexpr std::chrono::milliseconds kOpenBound{1500};
  // At the exit: the PTT off and the close of the rig held, waited for.
  static constexpr std::chrono::milliseconds kCloseBound{500};
  // At the exit, when the rig held did not take the PTT off: a new connection to it, made only
  // to unkey it, waited for.
  static constexpr std::chrono::milliseconds kExitUnkeyBound{1500};
  // How long the exit may wait for the rig in all.
  static constexpr std::chrono::milliseconds kExitBound = kCloseBound + kExitUnkeyBound;
  // rigctld's answer to each command is waited for at most this, once. Hamlib's own default
  // (10 s, and five retries) held a PTT off up for a minute behind a daemon that had stopped;
  // a daemon answers at once for a rig that answers, and 3 s leaves time for a rig behind it
  // that needs a retry of its own.
  static constexpr int kRigctldTimeoutMs = 3000;

  HamlibLines();
  // PTT off and the rig let go, waited for at most kCloseBound.
  ~HamlibLines() override;
  HamlibLines(const HamlibLines&) = delete;
  HamlibLines& operator=(const HamlibLines&) = delete;

  // `name`: "rigctld:HOST:PORT", "hamlib:MODEL:DEVICE[:BAUD]" or "cm108:DEVICE". False at once
  // for a name that is wrong; otherwise false with LastOpen() Pending: the rig is opened on the
  // worker, and the opened notice says when it is over.
  bool Open(const std::string& name) override;
  OpenAnswer LastOpen() override;
  // Queued for the rig; false only once the rig has failed. A PTT off is queued always.
  bool SetRts(bool on) override;
  bool SetDtr(bool) override { return true; }
  // False once the rig has failed; otherwise asks it for its dial frequency.
  bool Check() override;
  // PTT off and the rig let go, queued; nothing is waited for.
  void Close() override;
  // PTT off and the rig let go, waited for at most kCloseBound; then, should the rig still be
  // keyed for all the station knows, PTT off on a new connection, within kExitUnkeyBound.
  void CloseForExit() override;
  std::string Device() const override { return name_; }
  std::string Error() const override;
  // The notices are called on the rig's worker; an empty one clears it, and once that has
  // returned the notice is never called again (a worker still busy may outlive its listener).
  // When a call on the rig fails:
  void SetFailureNotice(std::function<void()> notice) override;
  // When an opening is over:
  void SetOpenedNotice(std::function<void()> notice) override;
  // With each dial frequency read, in hertz; 0 when a reading failed (the dial is no longer
  // known).
  void SetDialNotice(std::function<void(double hertz)> notice) override;

  // Whether a PTT on may have reached the rig since the last PTT off it took.
  bool MayBeKeyed() const;

  // The state one opening shares with the worker.
  struct Rig;
  // Which PTT changes were asked for and which the rig took, over the whole run.
  struct Keying;
  // The notices, shared with the workers.
  struct Notices;

 private:
  // The rig held (or being opened) is let go: PTT off and the close, queued.
  void LetGo();
  CardWorker& Worker();

  std::unique_ptr<CardWorker> worker_;
  std::shared_ptr<Rig> rig_;  // while held or being opened
  std::shared_ptr<Keying> keying_;
  std::chrono::steady_clock::time_point openDue_{};
  std::shared_ptr<Notices> notices_;
  std::string name_;
  PttChoice choice_;     // of the last opening
  bool opened_ = false;  // choice_ names a rig once opened
  std::string error_;    // why the last open failed
};

}  // namespace tarnwick
