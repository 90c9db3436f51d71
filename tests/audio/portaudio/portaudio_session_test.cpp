// SPDX-License-Identifier: GPL-3.0-or-later
// PortAudio's session, started on a worker of its own, so that a sound server that has stopped
// answering holds up nobody. Its own program, for the ALSA configuration of its own (the
// process's first look at ALSA's configuration), whose default device is a sound server's
// plug-in at the test's socket.
#include "audio/portaudio/portaudio_session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_station.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

// A sound server that takes every connection and answers none, as a frozen one (SIGSTOP) does,
// until it goes on again: then it lets the connections go, and its clients are told "no
// server" at once.
class FrozenServer {
 public:
  explicit FrozenServer(const std::string& path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = listener_ >= 0 &&
             bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             listen(listener_, 16) == 0;
    thread_ = std::thread([this] {
      std::vector<int> held;
      while (!goOn_.load()) {
        if (const int client = accept(listener_, nullptr, nullptr); client >= 0) {
          held.push_back(client);
        }
        std::this_thread::sleep_for(5ms);
      }
      for (int client : held) close(client);
      close(listener_);
      listener_ = -1;
    });
  }
  ~FrozenServer() {
    GoOn();
    thread_.join();
  }
  bool Bound() const { return bound_; }
  // The server goes on: it lets its clients go, and takes no more.
  void GoOn() { goOn_ = true; }

 private:
  int listener_ = -1;
  bool bound_ = false;
  std::atomic<bool> goOn_{false};
  std::thread thread_;
};

// Started while the sound server is frozen, PortAudio's look at its devices does not return:
// the session gives up after its bound, so the station starts, deaf; once the server goes on
// and the look returns at last, the session takes it up at its next LookAgain.
TEST(PortAudioSessionTest, AStartHeldUpByAFrozenServerIsTakenUpWhenItReturns) {
  TempFolder folder;
  const std::string socketPath = (folder.Path() / "native").string();
  const auto conf = folder.Path() / "asound.conf";
  std::ofstream(conf) << "pcm.!default { type pulse server \"unix:" << socketPath << "\" }\n"
                      << "ctl.!default { type pulse server \"unix:" << socketPath << "\" }\n";
  ASSERT_EQ(setenv("ALSA_CONFIG_PATH", conf.c_str(), 1), 0);
  FrozenServer server(socketPath);
  ASSERT_TRUE(server.Bound());

  const auto start = std::chrono::steady_clock::now();
  PortAudioSession session([] { return std::string("the same machine"); });
  EXPECT_LT(std::chrono::steady_clock::now() - start, PortAudioSession::kStartBound + 2s)
      << "the station's start was held up by the sound server";
  ASSERT_FALSE(session.IsOpen()) << "the server answered after all";
  EXPECT_NE(session.Error().find("did not answer"), std::string::npos) << session.Error();
  EXPECT_FALSE(session.LookAgain()) << "the look has not returned";
  EXPECT_FALSE(session.HoldList(50ms).owns_lock()) << "the look still holds the list";

  server.GoOn();
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  bool tookUp = false;
  while (!(tookUp = session.LookAgain()) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(tookUp) << "the late start was not taken up";
  EXPECT_TRUE(session.IsOpen()) << session.Error();
  EXPECT_TRUE(session.HoldList(1s).owns_lock());
}

}  // namespace
}  // namespace tarnwick
