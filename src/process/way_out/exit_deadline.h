// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tarnwick {

// The bound on the station's way out. Once the process is leaving (the window closed, or an
// exit signal came) it ends within a bound whatever a sound library or a device is doing
// meanwhile: should the orderly way out not be over by then, the serial lines are lowered and
// the process ends at once. A thread of its own keeps the time from the start of the way out,
// so a window's thread stuck in a call that never returns cannot stop it, and it keeps it to
// the very end of the process, past main and the libraries' own clean-up.
class ExitDeadline {
 public:
  ExitDeadline() = default;
  // After a start the count goes on: the process ends by its own way out, or else at the
  // deadline.
  ~ExitDeadline();
  ExitDeadline(const ExitDeadline&) = delete;
  ExitDeadline& operator=(const ExitDeadline&) = delete;

  // What must be done before the process is ended by force: lower the serial lines. It runs on
  // another thread than the window's, maybe while that one is stuck, so it must not wait for
  // anything. An empty one clears it (before what it touches goes away).
  void SetLastAct(std::function<void()> act);
  // From now on the process ends within `bound` with `status`: by its own way out, or else by
  // force. The first start counts; later ones change nothing.
  void Start(int status, std::chrono::milliseconds bound);
  bool Started() const;
  // Sets a part of the way out apart from the bound until Release: the pictures saved at exit,
  // which a disk that others keep busy can hold up for seconds, are not to leave the rest of
  // the way out (the sound devices' closing) without its time, nor to be cut off by it. The
  // part still has a bound of its own, `atMost`: a stuck one ends the process then. Release
  // gives back to the way out what was left of its bound at the hold. Only after a start.
  void Hold(std::chrono::milliseconds atMost);
  void Release();
  // Ends the process now, with `status`, after the last act.
  [[noreturn]] void EndNow(int status);

 private:
  // Shared with the thread, which may outlive this object.
  struct Count {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> lastAct;
    bool started = false;
    int status = 0;
    std::chrono::steady_clock::time_point due{};
    // While a part is held: when it began, and when it is ended by force.
    bool held = false;
    std::chrono::steady_clock::time_point heldSince{};
    std::chrono::steady_clock::time_point heldUntil{};
  };
  static void Run(const std::shared_ptr<Count>& count);
  [[noreturn]] static void End(Count& count, int status);

  std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

}  // namespace tarnwick
