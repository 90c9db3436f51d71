// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/pulseaudio/sound_server_capture.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "audio/portaudio/portaudio_devices.h"
#include "fakes/fake_station.h"
#include "state/station_state.h"

namespace tarnwick {
namespace {

using testing::TempFolder;
using Clock = std::chrono::steady_clock;

// Which ALSA devices the station reads through the sound server itself, from an ALSA
// configuration of the test's own (the process's first look at ALSA's configuration).
TEST(SoundServerCaptureTest, OnlyThePulsePlugInIsTakenForAWayToTheServer) {
  TempFolder folder;
  const auto conf = folder.Path() / "asound.conf";
  std::ofstream(conf) << R"(
pcm.named { type pulse server "unix:/run/radio/native" device "radio.monitor" }
pcm.plain { type pulse }
pcm.card { type hw card 0 }
pcm.mixed { type plug slave.pcm "card" }
)";
  ASSERT_EQ(setenv("ALSA_CONFIG_PATH", conf.c_str(), 1), 0);

  struct Case {
    const char* device;
    bool toServer;
    const char* server;
    const char* source;
  };
  const Case cases[] = {
      {"named", true, "unix:/run/radio/native", "radio.monitor"},
      {"plain", true, "", ""},  // the server's own defaults, as the plug-in takes them
      {"card", false, "", ""},
      {"mixed", false, "", ""},  // a plug over a card is the card's
      {"missing", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const auto route = AlsaRouteToSoundServer(c.device);
    ASSERT_EQ(route.has_value(), c.toServer);
    if (!route) continue;
    EXPECT_EQ(route->server, c.server);
    EXPECT_EQ(route->source, c.source);
  }
}

// No server at the address: Open fails at once, says nothing through the failure notice (the
// station reports a device that does not open), and the device can be tried again.
TEST(SoundServerCaptureTest, NoServerFailsPromptlyAndQuietly) {
  TempFolder folder;
  SoundServerCaptureDevice device(
      SoundServerRoute{"unix:" + (folder.Path() / "nobody").string(), ""});
  std::atomic<int> told{0};
  device.SetFailureNotice([&] { ++told; });
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto start = Clock::now();
    EXPECT_FALSE(device.Open(kSampleRate, [](int) {}));
    EXPECT_LT(Clock::now() - start, kCardOpenBound);
    EXPECT_EQ(device.Failure(), "");
  }
  EXPECT_EQ(told.load(), 0);
}

// A server that takes the connection and never answers (a frozen one): Open gives up after its
// bound, and for a while refuses at once, so that the window is not held up at every retry;
// the device closes without waiting on the server.
TEST(SoundServerCaptureTest, AFrozenServerHoldsUpOnlyTheFirstOpen) {
  TempFolder folder;
  const std::string path = (folder.Path() / "native").string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);

  {
    SoundServerCaptureDevice device(SoundServerRoute{"unix:" + path, ""});
    auto start = Clock::now();
    EXPECT_FALSE(device.Open(kSampleRate, [](int) {}));
    const auto first = Clock::now() - start;
    EXPECT_GE(first, kCardOpenBound);
    EXPECT_LT(first, kCardOpenBound + kCardCloseBound + std::chrono::seconds(1));

    start = Clock::now();
    EXPECT_FALSE(device.Open(kSampleRate, [](int) {}));
    EXPECT_LT(Clock::now() - start, kCardCloseBound);
  }
  close(listener);
}

}  // namespace
}  // namespace tarnwick
