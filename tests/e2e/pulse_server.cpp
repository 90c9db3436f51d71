// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse_server.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace tarnwick::testing {

namespace {

constexpr auto kAnswerWait = std::chrono::seconds(15);
constexpr const char* kSinkArguments = "sink_name=radio format=s16le rate=11025 channels=1";
constexpr auto kToolLimit = std::chrono::seconds(10);

}  // namespace

PulseServer::PulseServer(std::filesystem::path folder) : folder_(std::move(folder)) {}

PulseServer::~PulseServer() {
  Stop();
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

void PulseServer::SetEnvironment(const std::string& name, const std::string& value) {
  if (!saved_.contains(name)) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

std::string PulseServer::Start() {
  for (const char* program : {"pulseaudio", "pactl", "paplay", "parecord"}) {
    if (!OnPath(program)) {
      return std::string("'") + program +
             "' is not installed (Debian: pulseaudio, pulseaudio-utils, libasound2-plugins)";
    }
  }
  const std::filesystem::path home = folder_ / "home";
  const std::filesystem::path runtime = folder_ / "runtime";
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directories(home / ".state");
  std::filesystem::create_directories(runtime);
  // The server refuses a runtime folder that others may enter.
  chmod(runtime.c_str(), 0700);
  SetEnvironment("HOME", home.string());
  SetEnvironment("XDG_RUNTIME_DIR", runtime.string());
  SetEnvironment("XDG_CONFIG_HOME", (home / ".config").string());
  SetEnvironment("XDG_STATE_HOME", (home / ".state").string());
  SetEnvironment("PULSE_SERVER", "unix:" + (runtime / "pulse" / "native").string());
  // Where a client would otherwise go instead of the server's defaults.
  for (const char* name : {"PULSE_SINK", "PULSE_SOURCE", "ALSA_CONFIG_PATH"}) {
    if (std::getenv(name) != nullptr) {
      saved_[name] = std::getenv(name);
      unsetenv(name);
    }
  }

  // -n: none of the machine's start-up script (no card modules, no D-Bus, no restored
  // volumes); the server gets exactly the two modules named here.
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                               "--disallow-exit", "--use-pid-file=no",
                               "--log-target=file:" + (folder_ / "pulseaudio.log").string(),
                               "--load=module-native-protocol-unix auth-anonymous=1",
                               std::string("--load=module-null-sink ") + kSinkArguments},
      folder_, "pulseaudio");
  if (!daemon_->Started()) return "cannot start pulseaudio";

  const auto giveUp = std::chrono::steady_clock::now() + kAnswerWait;
  for (;;) {
    if (!daemon_->Running()) {
      return "pulseaudio ended at once (exit status " + std::to_string(*daemon_->Wait({})) +
             "); its log:\n" + Log() + daemon_->Said();
    }
    if (Pactl("info")) break;
    if (std::chrono::steady_clock::now() > giveUp) {
      return "pulseaudio did not answer within " + std::to_string(kAnswerWait.count()) +
             " s; its log:\n" + Log();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!Pactl("set-default-sink radio") || !Pactl("set-default-source radio.monitor")) {
    return "pulseaudio runs but has no sink 'radio'; its log:\n" + Log();
  }
  return "";
}

void PulseServer::Stop() {
  if (daemon_) daemon_->Stop();
  daemon_.reset();
}

void PulseServer::Kill() {
  if (!daemon_) return;
  daemon_->Signal(SIGKILL);
  daemon_->Wait(kAnswerWait);
  daemon_.reset();
}

bool PulseServer::UnloadSink() {
  const std::optional<std::string> modules = Pactl("list short modules");
  if (!modules) return false;
  std::istringstream lines(*modules);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string id;
    std::string name;
    words >> id >> name;
    if (name == "module-null-sink") return Pactl("unload-module " + id).has_value();
  }
  return false;
}

bool PulseServer::LoadSink() {
  return Pactl(std::string("load-module module-null-sink ") + kSinkArguments) &&
         Pactl("set-default-sink radio") && Pactl("set-default-source radio.monitor");
}

std::optional<std::string> PulseServer::Pactl(const std::string& args) const {
  std::vector<std::string> argv{"pactl"};
  std::istringstream words(args);
  for (std::string w; words >> w;) argv.push_back(w);
  ChildProcess tool(argv, folder_, "pactl");
  const std::optional<int> status = tool.Wait(kToolLimit);
  tool.Stop();
  if (status != 0) return std::nullopt;
  return tool.Output();
}

int PulseServer::Streams(const std::string& kind) const {
  const std::optional<std::string> list = Pactl("list short " + kind);
  if (!list) return -1;
  return static_cast<int>(std::count(list->begin(), list->end(), '\n'));
}

bool PulseServer::WaitForStreams(const std::string& kind, int count,
                                 std::chrono::milliseconds limit) const {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (Streams(kind) < count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool PulseServer::WaitForRecordingStreams(int count, std::chrono::milliseconds limit) const {
  return WaitForStreams("source-outputs", count, limit);
}

bool PulseServer::WaitForPlayingStreams(int count, std::chrono::milliseconds limit) const {
  return WaitForStreams("sink-inputs", count, limit);
}

std::string PulseServer::Log() const {
  std::ifstream in(folder_ / "pulseaudio.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tarnwick::testing
