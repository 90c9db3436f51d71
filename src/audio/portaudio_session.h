#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace tarnwick {

// PortAudio for the process's sound card devices: initialised once for all of them (they share
// the session) and terminated when the last of them goes.
//
// Before PortAudio looks for devices, ALSA's and JACK's own messages on the terminal are
// silenced: on a machine without a sound card or a JACK server they are some sixty lines that
// would bury the one warning that matters. Nothing is lost by it: whether a device opens is
// still told by PortAudio's result codes, and the station reports that itself.
class PortAudioSession {
 public:
  PortAudioSession();
  ~PortAudioSession();
  PortAudioSession(const PortAudioSession&) = delete;
  PortAudioSession& operator=(const PortAudioSession&) = delete;

  bool IsOpen() const { return open_; }
  // Why PortAudio could not start, when it could not.
  const std::string& Error() const { return error_; }
  // A stream did not answer within its bound and was left to a worker of its own. PortAudio
  // is then not terminated at the end, which would close that stream too and wait on it for
  // ever; and for a while no stream is opened again, so that a sound server that has stopped
  // answering (a frozen one) does not hold up the window's thread at every retry.
  void StreamDidNotAnswer();
  // False for kQuietAfterNoAnswer after a stream did not answer.
  bool MayOpenStreams() const;
  static constexpr std::chrono::seconds kQuietAfterNoAnswer{30};

 private:
  bool open_ = false;
  std::atomic<bool> leaveAlone_{false};
  std::atomic<std::chrono::steady_clock::rep> quietUntil_{0};
  std::string error_;
};

}  // namespace tarnwick
