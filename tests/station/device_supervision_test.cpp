// SPDX-License-Identifier: GPL-3.0-or-later
// The devices that come and go, on the fakes: a sound card's input and output that fail or go
// quiet and come back, and a PTT port that goes and comes back. The supervisor looks when the
// test says (each Tick is one of the window timer's looks), so the steps are exact.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/settings_file.h"
#include "fakes/fake_station.h"
#include "fakes/recording_serial_calls.h"
#include "fakes/test_helpers.h"
#include "keying/posix_serial_lines.h"
#include "station/transmission_render.h"
#include "transmitter/element_queue.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::BlockOf;
using testing::FakeStation;

constexpr int kRetry = DeviceSupervisor::kRetryTicks;
constexpr int kQuiet = DeviceSupervisor::kQuietTicks;
constexpr int kFirst = DeviceSupervisor::kFirstBlockTicks;

// `times` looks of the supervisor, half a second apart. Meanwhile a working input delivers a
// block before each look, as a card does (one every 0.37 s), unless the test keeps it quiet.
void Look(FakeStation& st, int times, bool inputQuiet = false) {
  for (int i = 0; i < times; ++i) {
    if (!inputQuiet) st.CaptureOneBlock(BlockOf(static_cast<std::int16_t>(i)));
    st.station->SuperviseDevices();
    st.window.RunPending();
  }
}

class DeviceSupervisionTest : public ::testing::Test {
 protected:
  void SetUp() override { st.Start(); }
  void Tick(int times = 1, bool inputQuiet = false) { Look(st, times, inputQuiet); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : st.controls.Boxes()) texts.push_back(box.text);
    return texts;
  }
  // Blocks played until `done` holds, at most `limit`.
  template <typename Done>
  bool PlayUntil(Done done, int limit = 2000) {
    for (int i = 0; i < limit && !done(); ++i) {
      if (!st.PlayOneBlock()) return false;
    }
    return done();
  }
  void Type(const std::string& text) { st.controls.InsertText(C::Memo1, text); }
  std::string Memo1() const { return st.controls.Text(C::Memo1); }

  FakeStation st{"G4ABC COM1"};
  StationState& s = st.State();
};

// The output fails in the middle of a character: PTT and the key line drop at once, the
// transmission ends, and the characters not wholly sent are back at the front of the text.
// While the output is lost Tx ON keys nothing; once it is back, the next Tx ON sends the rest
// of the text exactly as a transmission of it alone.
TEST_F(DeviceSupervisionTest, AnOutputLostMidTextEndsTheTransmissionAndKeepsTheTextUnsent) {
  auto e = std::make_unique<StationState>();
  e->SpeedFactor = 1;
  AppendGlyph(*e, 'E');
  const int elementsOfE = e->QueueCount - 1;
  Type("EE TEST");
  st.station->Button4Click();
  // Until the second E is on the air: the first E gone, the second under way.
  ASSERT_TRUE(PlayUntil(
      [&] { return Memo1() == " TEST" && s.QueueCount - 1 < elementsOfE && s.QueueCount > 10; }));
  ASSERT_TRUE(s.TxActive && st.serial.rts);
  st.playback.Fail("the sound server went away");
  st.window.RunPending();  // the failure, told on the device's thread, acted on at once
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(st.serial.rts);
  EXPECT_FALSE(st.serial.dtr);
  EXPECT_EQ(Memo1(), "E TEST") << "the E cut short goes back; the one sent stays sent";
  EXPECT_TRUE(st.controls.IsEnabled(C::Button4));
  EXPECT_TRUE(st.controls.IsEnabled(C::Timer2)) << "receiving again";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            "Audio output lost: the sound server went away\nThe transmission was ended: PTT and "
            "the key line are down, and the text not yet sent is still in the transmit box.\nIt "
            "is tried again every 3 seconds.");
  EXPECT_EQ(st.controls.Boxes()[0].title, "Halvaren Ossergate Program");

  st.serial.log.clear();
  st.station->Button4Click();
  EXPECT_FALSE(s.TxActive) << "nothing is keyed without audio";
  EXPECT_TRUE(st.serial.log.empty());
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].find("Cannot transmit: the audio output is lost (the sound server went "
                            "away)."),
            0u)
      << Boxes()[1];

  Tick(kRetry - 1);
  EXPECT_EQ(st.playback.Opens(), 1);
  Tick();
  EXPECT_EQ(st.playback.Opens(), 2) << "tried again after 3 seconds";
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[2], "Audio output back: ready to transmit.");

  const int before = st.playback.BlocksPlayed();
  st.station->Button4Click();
  ASSERT_TRUE(s.TxActive);
  ASSERT_TRUE(PlayUntil([&] { return Memo1().empty() && s.QueueCount == 0; }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(st.PlayOneBlock());
  std::vector<std::int16_t> rendered;
  ASSERT_TRUE(RenderTransmission("E TEST", 1, st.folder.Path().string(), [&](const AudioBlock& b) {
    rendered.insert(rendered.end(), b.begin(), b.end());
    return true;
  }));
  const std::vector<std::int16_t> played = st.playback.Played();
  const std::vector<std::int16_t> after(played.begin() + std::ptrdiff_t{before} * kBlockLength,
                                        played.end());
  EXPECT_TRUE(after == rendered) << "the rest of the text, sample for sample";
}

// A beacon falling due while the output is lost keys nothing, and its stop goes with it: left
// armed, it would identify and switch off whatever the operator sends once the output is back.
TEST_F(DeviceSupervisionTest, ABeaconDueWhileTheOutputIsLostIsDroppedWithItsStop) {
  st.playback.Fail("the sound server went away");
  st.window.RunPending();
  st.controls.ClearBoxes();
  s.BeaconText = "E";
  s.BeaconStartTime = st.clock.now;
  s.BeaconStartArmed = true;  // due now
  s.BeaconStopArmed = true;
  s.BeaconStopTime = LocalDateTime{2100, 1, 1, 0, 0, 0};
  st.controls.InsertText(C::Edit12, "00:00 01/01/2100");
  st.serial.log.clear();
  st.station->Timer4Timer();
  EXPECT_FALSE(s.TxActive);
  EXPECT_TRUE(st.serial.log.empty()) << "nothing keyed";
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_FALSE(s.BeaconStopArmed);
  EXPECT_EQ(st.controls.Text(C::Edit12), "");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].find("Cannot transmit: the audio output is lost"), 0u) << Boxes()[0];
}

// A beacon cut short by a lost output is not taken up again, and a single beacon's stop goes
// with it; a series keeps its stop and goes on at its next repeat.
TEST_F(DeviceSupervisionTest, ABeaconCutShortByALostOutputLeavesNoStopToEndTheNextTransmission) {
  for (int every : {0, 5}) {
    SCOPED_TRACE(every);
    s.BeaconText = "TEST";
    s.BeaconEveryMinutes = every;
    s.BeaconStartTime = st.clock.now;
    s.BeaconStartArmed = true;  // due now
    s.BeaconStopArmed = true;
    s.BeaconStopTime = LocalDateTime{2100, 1, 1, 0, 0, 0};
    st.station->Timer4Timer();
    ASSERT_TRUE(s.TxActive && s.BeaconActive);
    ASSERT_TRUE(st.PlayOneBlock());
    st.playback.Fail("the sound server went away");
    st.window.RunPending();
    EXPECT_FALSE(s.TxActive);
    EXPECT_FALSE(s.BeaconActive);
    EXPECT_EQ(s.BeaconStopArmed, every > 0);
    EXPECT_EQ(s.BeaconStartArmed, every > 0);
    Tick(kRetry);  // the output back
    ASSERT_EQ(Boxes().back(), "Audio output back: ready to transmit.");
    st.controls.ClearBoxes();
    st.controls.Clear(C::Memo1);
    s.BeaconStartArmed = false;
    s.BeaconStopArmed = false;
  }
}

// An output that stops taking blocks without a word (a stream stuck in the sound library) is
// lost after kQuiet looks without a block while transmitting; one that has nothing due (no
// transmission, or a keyed ident pausing the sound) is never late.
TEST_F(DeviceSupervisionTest, AnOutputThatGoesQuietWhileTransmittingIsLost) {
  Tick(3 * kQuiet);
  EXPECT_TRUE(Boxes().empty()) << "nothing due while receiving";
  Type("TEST");
  st.station->Button4Click();
  // The look that sees a block counts none; kQuiet looks after it without one, it is lost.
  ASSERT_TRUE(st.PlayOneBlock());
  Tick(kQuiet);
  EXPECT_TRUE(s.TxActive);
  ASSERT_TRUE(st.PlayOneBlock());
  Tick(kQuiet);
  EXPECT_TRUE(s.TxActive) << "a block came in between";
  Tick();
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(st.serial.rts);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].find("Audio output lost: it has taken no sound for 2 seconds\n"), 0u)
      << Boxes()[0];
}

// An output lost for the rest of the run (the --playback-wav file on a full disk, which is not
// written again) is said so once, not as one tried again: the retries could never bring it
// back, and an operator told they would waits in vain. Tx ON then keys nothing and says the same.
TEST_F(DeviceSupervisionTest, AnOutputLostForTheRunIsNotPromisedBack) {
  Type("TEST");
  st.station->Button4Click();
  ASSERT_TRUE(st.PlayOneBlock());
  const std::string why = "the transmitted audio could not all be written to tx.wav";
  st.playback.lostAudio = why;
  st.playback.failOpen = true;
  st.playback.Fail(why);
  Tick();
  EXPECT_FALSE(s.TxActive);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].find("Audio output lost: " + why + "\n"), 0u) << Boxes()[0];
  EXPECT_EQ(Boxes()[0].find("tried again"), std::string::npos) << Boxes()[0];
  EXPECT_NE(Boxes()[0].find("Nothing more is written to it in this run"), std::string::npos)
      << Boxes()[0];
  // Asked, the fake would open; the station does not ask.
  st.playback.failOpen = false;
  const int opens = st.playback.Opens();
  Tick(3 * kRetry);
  EXPECT_EQ(st.playback.Opens(), opens) << "not opened again";
  EXPECT_EQ(Boxes().size(), 1u);

  st.station->Button4Click();
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(st.serial.rts);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].find("tried again"), std::string::npos) << Boxes()[1];
}

// The input fails, or goes quiet while capturing: said once, however long it stays lost; tried
// again every 3 seconds; back, it captures again where the station left it.
TEST_F(DeviceSupervisionTest, AnInputLostIsSaidOnceTriedAgainAndCapturesWhenBack) {
  ASSERT_TRUE(st.CaptureOneBlock(BlockOf(100)));
  st.capture.Fail("Unanticipated host error");
  st.window.RunPending();
  ASSERT_EQ(Boxes(), (std::vector<std::string>{
                         "Audio input lost: Unanticipated host error\nIt is tried again every 3 "
                         "seconds."}));
  st.capture.failOpen = true;  // still gone
  Tick(5 * kRetry, true);
  EXPECT_EQ(Boxes().size(), 1u);
  st.capture.failOpen = false;
  Tick(kRetry);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], "Audio input back: receiving again.");
  EXPECT_EQ(st.capture.QueuedIndexes(), (std::vector<int>{0, 1}));
  ASSERT_TRUE(st.CaptureOneBlock(BlockOf(200)));
  EXPECT_EQ(s.InputBlock[0], 200);

  // Quiet while capturing: lost after kQuiet looks; not while a transmission stops the capture.
  Tick(kQuiet - 1, true);
  ASSERT_TRUE(st.CaptureOneBlock(BlockOf(300)));
  Tick(kQuiet - 1, true);
  EXPECT_EQ(Boxes().size(), 2u);
  Type("E");
  st.station->Button4Click();
  for (int i = 0; i < 3 * kQuiet; ++i) {
    ASSERT_TRUE(st.PlayOneBlock());
    Tick(1, true);
  }
  EXPECT_EQ(Boxes().size(), 2u) << "no block is due while transmitting";
  // Receiving again, the first block may take as long as after an opening.
  st.station->Button5Click();
  Tick(kFirst - 1, true);
  EXPECT_EQ(Boxes().size(), 2u);
  Tick(1, true);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[2].find("Audio input lost: no sound has come from it for 2 seconds"), 0u);
}

// Sound cards chosen in the window are opened at once on the cards chosen, and receiving goes
// on there; choosing the cards in use again opens nothing, and a file given for the run is not
// replaced (the choice is only kept for the next start).
TEST_F(DeviceSupervisionTest, SoundCardsChosenInTheWindowAreUsedAtOnce) {
  const std::string radio = "USB Audio CODEC: USB Audio (hw:1,0)";
  const int captureOpens = st.capture.Opens();
  const int playbackOpens = st.playback.Opens();
  std::string error;
  ASSERT_TRUE(st.station->KeepSoundDevices(radio, radio, error)) << error;
  EXPECT_EQ(st.capture.card, radio);
  EXPECT_EQ(st.playback.card, radio);
  EXPECT_EQ(st.capture.Opens(), captureOpens + 1);
  EXPECT_EQ(st.playback.Opens(), playbackOpens + 1);
  EXPECT_TRUE(st.capture.IsCapturing());
  EXPECT_TRUE(st.playback.IsPaused()) << "the output waits for the next transmission";
  ASSERT_TRUE(st.CaptureOneBlock(BlockOf(400)));
  EXPECT_EQ(s.InputBlock[0], 400);
  Tick(3 * kQuiet);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});

  ASSERT_TRUE(st.station->KeepSoundDevices(radio, radio, error)) << error;
  EXPECT_EQ(st.capture.Opens(), captureOpens + 1) << "the card in use is not opened again";
  EXPECT_EQ(st.playback.Opens(), playbackOpens + 1);

  st.capture.isCard = false;
  st.playback.isCard = false;
  ASSERT_TRUE(st.station->KeepSoundDevices("Other", "Other", error)) << error;
  EXPECT_EQ(st.capture.card, radio) << "a file stays a file";
  EXPECT_EQ(st.capture.Opens(), captureOpens + 1);
  EXPECT_EQ(st.station->KeptSoundDevice(kInputDeviceSetting), "Other");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// A card chosen that is not there (not plugged in, or taken by another program) is said once,
// nothing is keyed without it, and it is taken as soon as it answers.
TEST_F(DeviceSupervisionTest, ASoundCardChosenThatIsNotThereIsSaidAndTakenWhenItComes) {
  st.capture.missingCards = {"Radio"};
  st.playback.missingCards = {"Radio"};
  std::string error;
  ASSERT_TRUE(st.station->KeepSoundDevices("Radio", "Radio", error)) << error;
  ASSERT_EQ(Boxes(), (std::vector<std::string>{
                         "Audio input lost: \"Radio\" could not be opened.\nIt is tried again "
                         "every 3 seconds.",
                         "Audio output lost: \"Radio\" could not be opened.\nIt is tried again "
                         "every 3 seconds."}));
  Type("E");
  st.station->Button4Click();
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(st.serial.rts);
  Tick(3 * kRetry, true);
  EXPECT_EQ(Boxes().size(), 3u) << "said once, and once for the refused Tx ON";

  st.capture.missingCards.clear();
  st.playback.missingCards.clear();
  Tick(kRetry, true);
  ASSERT_EQ(Boxes().size(), 5u);
  EXPECT_EQ(Boxes()[3], "Audio input back: receiving again.");
  EXPECT_EQ(Boxes()[4], "Audio output back: ready to transmit.");
  EXPECT_EQ(st.capture.card, "Radio");
  st.station->Button4Click();
  EXPECT_TRUE(s.TxActive);
}

// On the air the output is not opened again under the transmission: it takes the new card at
// the next one. The input, reset while transmitting, is opened on its new card at once.
TEST_F(DeviceSupervisionTest, AnOutputChosenOnTheAirWaitsForTheNextTransmission) {
  Type("EEE");
  st.station->Button4Click();
  ASSERT_TRUE(st.PlayOneBlock());
  const int playbackOpens = st.playback.Opens();
  const int captureOpens = st.capture.Opens();
  std::string error;
  ASSERT_TRUE(st.station->KeepSoundDevices("Radio", "Radio", error)) << error;
  EXPECT_TRUE(s.TxActive);
  EXPECT_EQ(st.playback.Opens(), playbackOpens);
  EXPECT_EQ(st.playback.card, "Radio");
  EXPECT_EQ(st.capture.Opens(), captureOpens + 1);
  EXPECT_FALSE(st.capture.IsCapturing()) << "not while transmitting";
  EXPECT_TRUE(st.PlayOneBlock()) << "the transmission goes on";
  st.station->Button5Click();
  EXPECT_TRUE(st.capture.IsCapturing());
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// Devices missing at start-up are said once there, and opened as soon as they come.
TEST(DeviceSupervisionStartTest, DevicesMissingAtStartUpAreOpenedWhenTheyCome) {
  FakeStation st("G4ABC COM3");
  st.capture.failOpen = true;
  st.playback.failOpen = true;
  st.serial.existingPorts.erase("COM3");
  st.Start();
  std::vector<std::string> boxes;
  for (const auto& box : st.controls.Boxes()) boxes.push_back(box.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Cannot open COM Port\nCOM3 (/dev/fake/COM3): No such file or directory",
                       "Cannot Open Audio Output Device", "Cannot Open Audio Input Device"}));
  st.controls.ClearBoxes();
  Look(st, 4 * kRetry);
  EXPECT_TRUE(st.controls.Boxes().empty()) << "the retries are quiet";
  st.capture.failOpen = false;
  st.playback.failOpen = false;
  st.serial.existingPorts.insert("COM3");
  Look(st, kRetry + 2 * kQuiet);
  EXPECT_TRUE(st.capture.IsOpen() && st.capture.IsCapturing());
  EXPECT_TRUE(st.playback.IsOpen() && st.playback.IsPaused());
  EXPECT_EQ(st.serial.openPort, "COM3");
  EXPECT_FALSE(st.serial.rts);
  boxes.clear();
  for (const auto& box : st.controls.Boxes()) boxes.push_back(box.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Audio input back: receiving again.",
                                             "Audio output back: ready to transmit.",
                                             "PTT port back: COM3 (/dev/fake/COM3)"}));
}

// The PTT port goes in the middle of a transmission, behind three kinds of port: the fake, the
// real port code over system calls that answer EIO, and a real pseudo-terminal hung up. The
// first line change that fails ends the transmission and says which device went and why.
TEST(DeviceSupervisionPttTest, APortLostMidTransmissionEndsItAndSaysWhichAndWhy) {
  class HungUpTerminal {
   public:
    HungUpTerminal() {
      master_ = posix_openpt(O_RDWR | O_NOCTTY);
      if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) path_ = ptsname(master_);
    }
    ~HungUpTerminal() { HangUp(); }
    void HangUp() {
      if (master_ >= 0) close(master_);
      master_ = -1;
    }
    const std::string& Path() const { return path_; }

   private:
    int master_ = -1;
    std::string path_;
  };

  for (const char* kind : {"fake", "system calls", "pseudo-terminal"}) {
    SCOPED_TRACE(kind);
    testing::TempFolder folder;
    testing::FakeControls controls;
    testing::FakeCaptureDevice capture;
    testing::FakePlaybackDevice playback;
    testing::FakeClock clock;
    testing::FakeWindowThread window;
    testing::FakeSerialLines fake;
    RecordingSerialCalls calls;
    PosixSerialLines overCalls(calls);
    PosixSerialLines real;
    HungUpTerminal terminal;
    const std::string k = kind;
    SerialLines& serial = k == "fake"           ? static_cast<SerialLines&>(fake)
                          : k == "system calls" ? static_cast<SerialLines&>(overCalls)
                                                : static_cast<SerialLines&>(real);
    const std::string port = k == "fake" ? "COM1" : k == "system calls" ? "USB0" : terminal.Path();
    const std::string device = k == "fake"           ? "COM1 (/dev/fake/COM1)"
                               : k == "system calls" ? "USB0 (/dev/ttyUSB0)"
                                                     : terminal.Path();
    std::ofstream(folder.Path() / "QUAMBIX.INI") << "G4ABC NONE";
    Station station(controls, StationDevices{capture, playback, serial, clock, window},
                    folder.Path());
    station.FormActivate();
    station.State().PttPort = port;  // a device path, as the configuration's four letters cannot
    station.Ptt().ReopenPttPort();
    ASSERT_TRUE(station.State().PortOpen);
    controls.InsertText(C::Memo1, "TEST");
    station.Button4Click();
    ASSERT_TRUE(playback.PlayOne());
    window.RunPending();
    ASSERT_TRUE(station.State().TxActive);

    if (k == "fake") fake.existingPorts.erase("COM1");
    if (k == "system calls") calls.modemLinesError = EIO;
    if (k == "pseudo-terminal") terminal.HangUp();
    for (int i = 0; i < 200 && station.State().TxActive; ++i) {
      if (!playback.PlayOne()) break;
      window.RunPending();
    }
    EXPECT_FALSE(station.State().TxActive) << "the transmission ended";
    EXPECT_FALSE(station.State().PortOpen);
    EXPECT_TRUE(station.Ptt().Missing());
    ASSERT_EQ(controls.Boxes().size(), 1u);
    EXPECT_EQ(controls.Boxes()[0].text.find("PTT port lost: " + device +
                                            ": Input/output error\n"
                                            "The transmission was ended"),
              0u)
        << controls.Boxes()[0].text;
    EXPECT_EQ(controls.Text(C::Memo1).substr(0, 1), "T") << "the text not sent is kept";
    if (k == "fake") {
      EXPECT_FALSE(fake.rts || fake.dtr);
    }
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

std::vector<std::string> TextsOf(const testing::FakeControls& controls) {
  std::vector<std::string> texts;
  for (const auto& box : controls.Boxes()) texts.push_back(box.text);
  return texts;
}

// Tx ON while the PTT chosen is not held (an adapter unplugged, a port missing since the
// start, a rig still being opened) used to send the audio with nothing keyed, and PTT rose in
// the middle of a character when the port came back. It is refused, saying why, as without an
// audio output; the text stays; a port back is unkeyed until the next Tx ON.
TEST(DeviceSupervisionPttTest, TxOnIsRefusedWhileThePttChosenIsNotHeld) {
  struct Case {
    const char* name;
    const char* config;
    bool opensLater;
    const char* why;
  };
  const Case cases[] = {
      {"unplugged while idle", "G4ABC COM1", false, "COM1 (/dev/fake/COM1): Input/output error"},
      {"missing since the start", "G4ABC COM3", false,
       "COM3 (/dev/fake/COM3): No such file or directory"},
      {"still being opened", "G4ABC COM1", true, "COM1 (/dev/fake/COM1): it is still being opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStation st(c.config);
    st.serial.opensLater = c.opensLater;
    const std::string port = std::string(c.config).substr(6);
    if (port == "COM3") st.serial.existingPorts.erase("COM3");
    st.Start();
    if (std::string(c.name) == "unplugged while idle") {
      st.serial.existingPorts.erase("COM1");
      Look(st, kRetry);
    }
    st.controls.ClearBoxes();
    st.controls.InsertText(C::Memo1, "TEST");
    st.station->Button4Click();
    EXPECT_FALSE(st.State().TxActive);
    EXPECT_TRUE(st.playback.IsPaused()) << "no audio goes out";
    EXPECT_EQ(st.controls.Text(C::Memo1), "TEST");
    EXPECT_TRUE(st.controls.IsEnabled(C::Button4));
    EXPECT_EQ(
        TextsOf(st.controls),
        std::vector<std::string>{std::string("Cannot transmit: the PTT is not held (") + c.why +
                                 ").\nNothing is sent without the key. It is tried again "
                                 "every 3 seconds."});

    // Back: held with PTT down, said once, and keyed by the next Tx ON alone.
    st.controls.ClearBoxes();
    st.serial.existingPorts.insert(port);
    if (c.opensLater) {
      st.serial.AnswerOpen();
      st.window.RunPending();
    } else {
      Look(st, kRetry);
    }
    ASSERT_TRUE(st.State().PortOpen);
    EXPECT_FALSE(st.serial.rts);
    EXPECT_EQ(TextsOf(st.controls), c.opensLater
                                        ? std::vector<std::string>{}
                                        : std::vector<std::string>{"PTT port back: " + port +
                                                                   " (/dev/fake/" + port + ")"});
    st.station->Button4Click();
    EXPECT_TRUE(st.State().TxActive);
    EXPECT_TRUE(st.serial.rts);
  }
}

// A beacon falling due while the PTT is not held is dropped as one with no audio output is: a
// single beacon's stop goes with it, and nothing is keyed or played.
TEST(DeviceSupervisionPttTest, ABeaconDueWhileThePttIsNotHeldIsDroppedWithItsStop) {
  FakeStation st("G4ABC COM3");
  st.serial.existingPorts.erase("COM3");
  st.Start();
  st.controls.ClearBoxes();
  StationState& s = st.State();
  s.BeaconText = "E";
  s.BeaconStartTime = st.clock.now;
  s.BeaconStartArmed = true;  // due now
  s.BeaconStopArmed = true;
  s.BeaconStopTime = LocalDateTime{2100, 1, 1, 0, 0, 0};
  st.controls.InsertText(C::Edit12, "00:00 01/01/2100");
  st.station->Timer4Timer();
  EXPECT_FALSE(s.TxActive);
  EXPECT_TRUE(st.playback.IsPaused());
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_FALSE(s.BeaconStopArmed);
  EXPECT_EQ(st.controls.Text(C::Edit12), "");
  ASSERT_EQ(TextsOf(st.controls).size(), 1u);
  EXPECT_EQ(TextsOf(st.controls)[0].find("Cannot transmit: the PTT is not held"), 0u);
}

// An opening that answers later keeps the window's thread free: the station starts with the PTT
// not yet held, says nothing, and holds it once the answer comes, as a step of its own.
TEST(DeviceSupervisionPttTest, APttThatAnswersLaterIsHeldOnceItsAnswerComes) {
  FakeStation st("G4ABC COM1");
  st.serial.opensLater = true;
  st.Start();
  EXPECT_FALSE(st.State().PortOpen);
  EXPECT_TRUE(st.controls.Boxes().empty());
  st.serial.AnswerOpen();
  EXPECT_FALSE(st.State().PortOpen) << "taken on the window's thread, not on the lines'";
  st.window.RunPending();
  EXPECT_TRUE(st.State().PortOpen);
  EXPECT_TRUE(st.controls.Boxes().empty());
  EXPECT_FALSE(st.serial.rts);
}

}  // namespace
}  // namespace tarnwick
