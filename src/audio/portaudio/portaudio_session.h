// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace tarnwick {

class CardWorker;

// PortAudio for the process's sound card devices: initialised once for all of them (they share
// the session) and terminated when the last of them goes.
//
// Before PortAudio looks for devices, ALSA's and JACK's own messages on the terminal are
// silenced: on a machine without a sound card or a JACK server they are some sixty lines that
// would bury the one warning that matters. Nothing is lost by it: whether a device opens is
// still told by PortAudio's result codes, and the station reports that itself.
//
// PortAudio learns the machine's devices once, when it starts: a USB sound card plugged in
// later, or a sound server started after the station, is not among them. So when a device the
// operator chose cannot be found or opened, the session is asked to look again (LookAgain), and
// it starts PortAudio anew once the machine's sound devices have changed, while no stream is
// open. Every use of PortAudio's device list, and every opening and closing of a stream, holds
// the list (HoldList, or ListUse on a card's worker), so that nothing reads the list while it is
// being made again.
class PortAudioSession {
 public:
  // What the machine's sound devices look like, as a text that changes when one comes or goes.
  using DevicesLook = std::function<std::string()>;

  // PortAudio is started on a worker of its own and waited for at most kStartBound: with a sound
  // server that has stopped answering, PortAudio's look at its devices does not return until
  // the server goes on again (LookAgain then takes up what it found).
  PortAudioSession();
  explicit PortAudioSession(DevicesLook look);
  ~PortAudioSession();
  PortAudioSession(const PortAudioSession&) = delete;
  PortAudioSession& operator=(const PortAudioSession&) = delete;

  bool IsOpen() const { return open_.load(); }
  // Why PortAudio could not start, when it could not (window's thread).
  const std::string& Error() const { return error_; }

  // The device list for the caller's thread: held until the lock goes. A thread that must not
  // hang waits for it at most `bound` (a new look that did not answer holds it for ever); the
  // lock then holds nothing and PortAudio must not be used.
  using ListLock = std::shared_lock<std::shared_timed_mutex>;
  ListLock HoldList(std::chrono::milliseconds bound);
  // On a card's worker, which may wait as long as it takes.
  ListLock HoldList();
  // A stream was opened or closed, while the list is held.
  void StreamOpened() { ++openStreams_; }
  void StreamClosed() { --openStreams_; }

  // A device the operator chose is not in PortAudio's list, or would not open: when the
  // machine's sound devices have changed since PortAudio last looked at them (or kLookAgainEvery
  // has gone by, for what the look cannot see, such as a sound server elsewhere on the network),
  // and no stream is open, PortAudio is started again, waited for at most kStartBound. True when
  // it looked anew, so that the device is worth looking for once more. Window's thread.
  bool LookAgain();

  // A stream did not answer within its bound and was left to a worker of its own. PortAudio
  // is then not terminated at the end, which would close that stream too and wait on it for
  // ever; and for a while no stream is opened again, so that a sound server that has stopped
  // answering (a frozen one) does not hold up the window's thread at every retry.
  void StreamDidNotAnswer();
  // False for kQuietAfterNoAnswer after a stream did not answer.
  bool MayOpenStreams() const;

  static constexpr std::chrono::seconds kQuietAfterNoAnswer{30};
  static constexpr std::chrono::milliseconds kStartBound{3000};
  static constexpr std::chrono::seconds kLookAgainEvery{60};

 private:
  struct StartResult;
  // Starts PortAudio on the worker; true when it did, or found it could not. False when it did
  // not answer within kStartBound, or when the list was in use.
  bool Start(bool again);
  // What a start found, taken up by the session.
  bool TakeUp(const StartResult& result);

  DevicesLook look_;
  std::string lastLook_;
  std::chrono::steady_clock::time_point lastLookTime_{};
  std::unique_ptr<CardWorker> worker_;
  // A start that did not answer within its bound, until it returns.
  std::shared_ptr<StartResult> lateStart_;
  // Shared with the worker, which may outlive the session when stuck in PortAudio.
  std::shared_ptr<std::shared_timed_mutex> list_ = std::make_shared<std::shared_timed_mutex>();
  std::atomic<bool> open_{false};
  std::atomic<int> openStreams_{0};
  std::atomic<bool> leaveAlone_{false};
  std::atomic<std::chrono::steady_clock::rep> quietUntil_{0};
  std::string error_;
};

// The look at the machine's sound devices that tells when PortAudio must look again: the ALSA
// devices in `devSnd` (a USB card plugged in adds its own), and the sound servers' sockets in
// `sockets` (a server started or restarted makes its socket anew), each by name and identity.
std::string LookAtSoundDevices(const std::string& devSnd, const std::vector<std::string>& sockets);
// Where this user's sound servers would have their sockets: PULSE_SERVER when it names one, and
// PulseAudio's and PipeWire's places in XDG_RUNTIME_DIR.
std::vector<std::string> SoundServerSockets();

}  // namespace tarnwick
