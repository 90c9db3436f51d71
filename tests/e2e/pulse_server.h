// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"

namespace tarnwick::testing {

// A PulseAudio server of the test's own, as a desktop runs one for its user, with one null
// sink "radio" standing in for the radio's audio: what is played into the sink can be heard
// on its monitor source, "radio.monitor", which is the default source, so that a program
// capturing from ALSA's "default" device hears what is played into "radio".
//
// The sink runs at the station's own format (11025 samples/s, 16-bit, mono): nothing between
// a player, the station and a recorder resamples or mixes, so samples arrive as they were
// sent and can be compared one for one.
//
// Everything the server and its clients keep lives under the test's folder: its socket, its
// configuration and state (HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME and XDG_STATE_HOME point
// there while the server runs, also for this process, and PULSE_SERVER names its socket), so
// that a sound server of the machine's own is neither used nor touched.
class PulseServer {
 public:
  explicit PulseServer(std::filesystem::path folder);
  // Ends the server and puts this process's environment back.
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Starts the server and waits (boundedly) until it answers. Empty when it runs; otherwise
  // why it cannot run on this machine (a program missing, the server refusing to start).
  std::string Start();
  void Stop();
  // Kills the server outright, as a crash or a desktop session ending does (Start runs a new
  // one in its place).
  void Kill();
  // Takes the sink "radio" away, as unplugging a USB sound card does, and puts it back (again
  // the default sink, with its monitor the default source).
  bool UnloadSink();
  bool LoadSink();

  // Runs the sound server's tool `pactl` with `args`, bounded in time: what it printed on
  // stdout, or nothing when it failed.
  std::optional<std::string> Pactl(const std::string& args) const;
  // Waits at most `limit` until the server has at least `count` recording streams (from the
  // sink's monitor) or playing streams (into the sink).
  bool WaitForRecordingStreams(int count, std::chrono::milliseconds limit) const;
  bool WaitForPlayingStreams(int count, std::chrono::milliseconds limit) const;

  // The server's log, for a failure message.
  std::string Log() const;

 private:
  void SetEnvironment(const std::string& name, const std::string& value);
  // How many "source-outputs" or "sink-inputs" the server has; -1 when it does not answer.
  int Streams(const std::string& kind) const;
  bool WaitForStreams(const std::string& kind, int count, std::chrono::milliseconds limit) const;

  std::filesystem::path folder_;
  std::unique_ptr<ChildProcess> daemon_;
  // The variables changed, with what they held before (nothing: unset).
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tarnwick::testing
