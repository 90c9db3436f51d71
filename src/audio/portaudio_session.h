#pragma once

#include <atomic>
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
  // A stream did not answer and was left to a worker of its own: PortAudio is then not
  // terminated at the end, which would close that stream too and wait on it for ever.
  void LeaveStreamsAlone() { leaveAlone_ = true; }

 private:
  bool open_ = false;
  std::atomic<bool> leaveAlone_{false};
  std::string error_;
};

}  // namespace tarnwick
