// SPDX-License-Identifier: GPL-3.0-or-later
// One unattended night end to end: the station left alone with a recording set from one time to
// another and a beacon set after it, listening to a WAV file of band noise and a slow Hell
// signal and transmitting into a WAV file, while the clock runs in simulated time.
//
// The sound card's clock is the test's: a block of 4096 samples is captured, or played, every
// 0.3715 simulated seconds, and the window's timers fire as their intervals pass. The WAV
// devices do the reading and the writing on their own threads, as for the station run on files,
// but each of their blocks is handed over only when the card's clock says it is done, so the
// night runs the same every time: no sleeps, and every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "audio/wav/wav_capture_device.h"
#include "audio/wav/wav_file.h"
#include "audio/wav/wav_playback_device.h"
#include "fakes/fake_station.h"
#include "receiver/spectrum_record_bytes.h"
#include "receiver/test_signals.h"
#include "receiver/wav_record.h"
#include "recording/recording_test_support.h"
#include "station/station.h"
#include "station/transmission_render.h"
#include "transmitter/element_queue.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::TempFolder;

// Simulated time in units of 1/11 025 000 s, in which a block and a millisecond are both whole.
using Ticks = std::int64_t;
constexpr Ticks kTicksPerMs = 11025;
constexpr Ticks kTicksPerSecond = 1000 * kTicksPerMs;
constexpr Ticks kBlockTicks = Ticks{kBlockLength} * 1000;

// Long enough for any block of a WAV device at the fastest pace on a busy machine.
constexpr std::chrono::seconds kDeviceWait{20};

// A WAV capture device behind the card's clock: the buffers the station queues wait here, and
// each CaptureOne hands the head buffer to the WAV device, waits for its thread to fill it with
// the file's next block, and announces it to the station on the caller's thread.
class CardClockedCapture final : public CaptureDevice {
 public:
  explicit CardClockedCapture(WavCaptureDevice& wav) : wav_(wav) {}

  bool Open(int sampleRate, BufferDone done) override {
    done_ = std::move(done);
    return wav_.Open(sampleRate, [this](int index) { Filled(index); });
  }
  void AddBuffer(int index, std::int16_t* samples) override {
    queue_.push_back(Queued{index, samples});
  }
  void Start() override {
    capturing_ = true;
    wav_.Start();
  }
  void Reset() override {
    capturing_ = false;
    wav_.Reset();
    std::deque<Queued> handedBack;
    handedBack.swap(queue_);
    for (const Queued& q : handedBack) done_(q.index);
  }
  void Close() override {
    wav_.Close();
    queue_.clear();
    capturing_ = false;
  }

  bool Ready() const { return capturing_ && !queue_.empty(); }
  // False when nothing is queued, capture is stopped or the WAV device delivered nothing.
  bool CaptureOne() {
    if (!Ready()) return false;
    const Queued head = queue_.front();
    queue_.pop_front();
    wav_.AddBuffer(head.index, head.samples);
    std::unique_lock lock(mutex_);
    if (!filled_.wait_for(lock, kDeviceWait, [&] { return filledIndex_ >= 0; })) return false;
    const int index = filledIndex_;
    filledIndex_ = -1;
    lock.unlock();
    done_(index);
    ++captured_;
    return true;
  }
  int Captured() const { return captured_; }

 private:
  struct Queued {
    int index;
    std::int16_t* samples;
  };
  void Filled(int index) {  // the WAV device's thread
    {
      std::lock_guard lock(mutex_);
      filledIndex_ = index;
    }
    filled_.notify_all();
  }

  WavCaptureDevice& wav_;
  BufferDone done_;
  std::deque<Queued> queue_;
  bool capturing_ = false;
  int captured_ = 0;
  std::mutex mutex_;
  std::condition_variable filled_;
  int filledIndex_ = -1;
};

// A WAV playback device behind the card's clock: the station's buffers wait here, and each
// PlayOne hands the head buffer to the WAV device, waits until its thread has written it to the
// file, and announces it to the station on the caller's thread.
class CardClockedPlayback final : public PlaybackDevice {
 public:
  explicit CardClockedPlayback(WavPlaybackDevice& wav) : wav_(wav) {}

  bool Open(int sampleRate, BufferDone done) override {
    done_ = std::move(done);
    return wav_.Open(sampleRate, [this](int index) { Written(index); });
  }
  void Write(int index, const std::int16_t* samples) override {
    std::copy(samples, samples + kBlockLength, slots_[index].begin());
    if (std::find(queue_.begin(), queue_.end(), index) == queue_.end()) queue_.push_back(index);
  }
  void Pause() override {
    paused_ = true;
    wav_.Pause();
  }
  void Restart() override {
    paused_ = false;
    wav_.Restart();
  }
  void Close() override {
    wav_.Close();
    queue_.clear();
  }
  std::string LostAudio() const override { return wav_.LostAudio(); }

  bool Ready() const { return !paused_ && !queue_.empty(); }
  bool Paused() const { return paused_; }
  // False when paused, when nothing is queued or when the WAV device wrote nothing.
  bool PlayOne() {
    if (!Ready()) return false;
    const int index = queue_.front();
    queue_.pop_front();
    wav_.Write(index, slots_[index].data());
    std::unique_lock lock(mutex_);
    if (!written_.wait_for(lock, kDeviceWait, [&] { return writtenIndex_ >= 0; })) return false;
    writtenIndex_ = -1;
    lock.unlock();
    done_(index);
    ++played_;
    return true;
  }
  int Played() const { return played_; }

 private:
  void Written(int index) {  // the WAV device's thread
    {
      std::lock_guard lock(mutex_);
      writtenIndex_ = index;
    }
    written_.notify_all();
  }

  WavPlaybackDevice& wav_;
  BufferDone done_;
  std::array<AudioBlock, kStreamBuffers> slots_{};
  std::deque<int> queue_;
  bool paused_ = true;
  int played_ = 0;
  std::mutex mutex_;
  std::condition_variable written_;
  int writtenIndex_ = -1;
};

// A window timer: it starts counting when it is switched on and fires every interval after.
struct WindowTimer {
  Component component;
  Ticks interval;
  void (Station::*handler)();
  bool on = false;
  Ticks due = 0;
};

// What the night did, and when.
struct NightLog {
  int recordFromBlock = -1;  // blocks captured when the recording started, and stopped
  int recordToBlock = -1;
  Ticks recordStartPoll = -1;
  Ticks recordStopPoll = -1;
  Ticks beaconStartPoll = -1;
  Ticks closingStarted = -1;  // Timer5 switched on: the closing ident began
  Ticks txOff = -1;
  int playedAtClosing = -1;
  int txOns = 0;
  int txOffs = 0;
};

constexpr int kCaptureBlocks = 1000;  // 6 min 11 s of band
constexpr const char* kBeaconText = "HI";

class UnattendedNight {
 public:
  explicit UnattendedNight(const std::string& config)
      : wavIn((folder.Path() / "band.wav").string(), kMaxPace),
        wavOut((folder.Path() / "air.wav").string(), kMaxPace) {
    std::ofstream(folder.Path() / "QUAMBIX.INI") << config;
  }

  // Writes the band the receiver hears: noise and, well above it in its channel, a slow Hell
  // call as the station itself sends it, over and over.
  ::testing::AssertionResult WriteBand() {
    std::vector<std::int16_t> hell;
    if (!RenderTransmission("CQ DE G4XYZ", 1, folder.Path().string(), [&](const AudioBlock& b) {
          hell.insert(hell.end(), b.begin(), b.end());
          return true;
        })) {
      return ::testing::AssertionFailure() << "the Hell call could not be rendered";
    }
    std::vector<std::int16_t> band(static_cast<std::size_t>(kCaptureBlocks) * kBlockLength);
    std::mt19937 random(9);
    std::uniform_int_distribution<int> noise(-2000, 2000);
    for (std::size_t n = 0; n < band.size(); ++n) {
      band[n] = static_cast<std::int16_t>(hell[n % hell.size()] / 4 + noise(random));
    }
    if (!testing::WriteWav(Band(), band)) return ::testing::AssertionFailure() << "band.wav";
    if (!wavIn.Prepare()) return ::testing::AssertionFailure() << wavIn.Error();
    if (!wavOut.Prepare()) return ::testing::AssertionFailure() << wavOut.Error();
    return ::testing::AssertionSuccess();
  }

  void Start(LocalDateTime at) {
    clock.now = at;
    station = std::make_unique<Station>(
        controls, StationDevices{capture, playback, serial, clock, window}, folder.Path());
    station->FormActivate();
  }

  // The operator sets a slot through its menu and the date/time panel.
  void Enter(void (Station::*menu)(), LocalDateTime at) {
    (station.get()->*menu)();
    const std::pair<C, int> boxes[] = {{C::Edit4, at.day},
                                       {C::Edit5, at.month},
                                       {C::Edit6, at.year},
                                       {C::Edit7, at.hour},
                                       {C::Edit8, at.minute}};
    for (const auto& [box, value] : boxes) {
      controls.Clear(box);
      controls.InsertText(box, std::to_string(value));
    }
    station->BitBtn4Click();
  }
  void EnterBeaconText(const std::string& text) {
    controls.InsertText(C::Edit13, text);
    station->BitBtn5Click();
  }

  // Runs the station on to `until`, one event at a time: a captured block (then the 2 ms
  // receive poll), a played block (then its refill on the window's thread), a timer.
  ::testing::AssertionResult RunUntil(Ticks until) {
    for (int step = 0; step < 10'000'000; ++step) {
      Follow();
      // The earliest event; at a tie the timers go first, then playback, then capture.
      enum class Next { None, Timer, Playback, Capture } next = Next::None;
      Ticks at = until;
      WindowTimer* timer = nullptr;
      for (WindowTimer& t : timers_) {
        if (t.on && t.due <= at && (next == Next::None || t.due < at)) {
          next = Next::Timer;
          at = t.due;
          timer = &t;
        }
      }
      if (playing_ && playbackDue_ < at) {
        next = Next::Playback;
        at = playbackDue_;
      }
      if (capturing_ && captureDue_ < at) {
        next = Next::Capture;
        at = captureDue_;
      }
      SetTime(at);
      switch (next) {
        case Next::None:
          return ::testing::AssertionSuccess();
        case Next::Timer:
          timer->due += timer->interval;
          Fire(*timer);
          break;
        case Next::Playback:
          playbackDue_ += kBlockTicks;
          if (!playback.PlayOne()) return ::testing::AssertionFailure() << "no block played";
          break;
        case Next::Capture:
          captureDue_ += kBlockTicks;
          if (capture.Captured() >= kCaptureBlocks) {
            capturing_ = false;  // the file has ended: the card hears nothing more
            break;
          }
          if (!capture.CaptureOne()) return ::testing::AssertionFailure() << "no block captured";
          break;
      }
      window.RunPending();
      // The 2 ms receive poll comes round before anything else can happen.
      if (controls.IsEnabled(C::Timer2)) station->Timer2Timer();
      Note();
    }
    return ::testing::AssertionFailure() << "the night did not end";
  }

  const NightLog& Log() const { return log_; }
  std::filesystem::path Band() const { return folder.Path() / "band.wav"; }
  std::filesystem::path Air() const { return folder.Path() / "air.wav"; }

  TempFolder folder;
  testing::FakeControls controls;
  testing::FakeSerialLines serial;
  testing::FakeClock clock;
  testing::FakeWindowThread window;
  WavCaptureDevice wavIn;
  WavPlaybackDevice wavOut;
  CardClockedCapture capture{wavIn};
  CardClockedPlayback playback{wavOut};
  std::unique_ptr<Station> station;  // goes before the devices it holds

 private:
  // The card and the timers take up what the last step switched on or off: a timer starts
  // counting when switched on, the card plays or captures from the moment it has a buffer.
  void Follow() {
    for (WindowTimer& t : timers_) {
      const bool enabled = controls.IsEnabled(t.component);
      if (enabled && !t.on) t.due = now_ + t.interval;
      t.on = enabled;
    }
    if (playback.Ready() && !playing_) playbackDue_ = now_ + kBlockTicks;
    playing_ = playback.Ready();
    if (capture.Ready() && !capturing_ && capture.Captured() < kCaptureBlocks) {
      captureDue_ = now_ + kBlockTicks;
      capturing_ = true;
    }
    if (!capture.Ready()) capturing_ = false;
  }

  void Fire(WindowTimer& timer) {
    const StationState& s = station->State();
    const bool recording = s.RecordingActive;
    const bool transmitting = s.TxActive;
    (station.get()->*timer.handler)();
    if (timer.component != C::Timer4) return;
    if (!recording && s.RecordingActive) {
      log_.recordFromBlock = capture.Captured();
      log_.recordStartPoll = now_;
    }
    if (recording && !s.RecordingActive) {
      log_.recordToBlock = capture.Captured();
      log_.recordStopPoll = now_;
    }
    if (!transmitting && s.TxActive) log_.beaconStartPoll = now_;
  }

  // What the step just taken changed.
  void Note() {
    const StationState& s = station->State();
    if (s.TxActive && !wasTransmitting_) ++log_.txOns;
    if (!s.TxActive && wasTransmitting_) {
      ++log_.txOffs;
      log_.txOff = now_;
    }
    wasTransmitting_ = s.TxActive;
    if (controls.IsEnabled(C::Timer5) && log_.closingStarted < 0) {
      log_.closingStarted = now_;
      log_.playedAtClosing = playback.Played();
    }
  }

  void SetTime(Ticks at) {
    now_ = at;
    const Ticks seconds = now_ / kTicksPerSecond;
    clock.Advance(static_cast<int>(seconds - secondsShown_));
    secondsShown_ = seconds;
  }

  Ticks now_ = 0;
  Ticks secondsShown_ = 0;
  bool playing_ = false;
  bool capturing_ = false;
  Ticks playbackDue_ = 0;
  Ticks captureDue_ = 0;
  bool wasTransmitting_ = false;
  NightLog log_;
  WindowTimer timers_[5] = {
      {C::Timer1, 150 * kTicksPerMs, &Station::Timer1Timer},
      {C::Timer3, 67 * kTicksPerMs, &Station::Timer3Timer},
      {C::Timer4, 10 * kTicksPerSecond, &Station::Timer4Timer},
      {C::Timer5, 7 * kTicksPerSecond, &Station::Timer5Timer},
      {C::Timer6, 1 * kTicksPerSecond, &Station::Timer6Timer},
  };
};

std::vector<AudioBlock> BlocksOfWav(const std::filesystem::path& path) {
  std::vector<AudioBlock> blocks;
  WavReader reader;
  if (!reader.Open(path.string())) return blocks;
  AudioBlock block{};
  while (reader.Read(block.data(), kBlockLength) == kBlockLength) blocks.push_back(block);
  return blocks;
}

bool IsSilent(const AudioBlock& block) {
  return std::all_of(block.begin(), block.end(), [](std::int16_t v) { return v == 0; });
}

// The key line's writes for a run of elements or ticks (1 keyed), from the line's state `on`:
// one per change.
void AppendKeying(std::vector<std::string>& log, bool& on, const std::vector<bool>& keyed) {
  for (bool k : keyed) {
    if (k != on) log.push_back(k ? "dtr on" : "dtr off");
    on = k;
  }
}

struct IdentForm {
  const char* config;
  bool keyed;
  int audioBlocks;  // blocks of an audio ident; 0 when keyed
};

void PrintTo(const IdentForm& form, std::ostream* out) {
  *out << '"' << form.config << '"';
}

class UnattendedNightTest : public ::testing::TestWithParam<IdentForm> {};

// 23:58:05 on a Saturday: record from 23:59 to 00:01, then a beacon at 00:02 with a short
// text, and the station left alone until 00:04:05.
TEST_P(UnattendedNightTest, RecordsItsWindowThenBeaconsOnceAndGoesOffTheAir) {
  const IdentForm form = GetParam();
  UnattendedNight night(form.config);
  ASSERT_TRUE(night.WriteBand());
  night.Start({2026, 6, 20, 23, 58, 5});
  StationState& s = night.station->State();
  night.Enter(&Station::SetUpRecording1Click, {2026, 6, 20, 23, 59, 0});
  night.Enter(&Station::SetUpRecordingStopTime1Click, {2026, 6, 21, 0, 1, 0});
  night.Enter(&Station::SetUPBeaconStartTime1Click, {2026, 6, 21, 0, 2, 0});
  night.EnterBeaconText(kBeaconText);
  ASSERT_TRUE(night.controls.Boxes().empty());
  EXPECT_EQ(night.controls.Text(C::Edit9), "23:59 Sat Jun 20 2026");
  EXPECT_EQ(night.controls.Text(C::Edit10), "00:01 Sun Jun 21 2026");
  EXPECT_EQ(night.controls.Text(C::Edit11), "00:02 Sun Jun 21 2026");
  // What the station's ident is, as built at start-up.
  const int identBlocks = s.IdentBlockCount + 1;
  const std::vector<std::int16_t> identAudio(s.IdentAudio.begin(),
                                             s.IdentAudio.begin() + identBlocks * kBlockLength);
  std::vector<bool> identTicks;
  for (int t = 0; t < s.IdentTickCount; ++t) identTicks.push_back(s.IdentKeyTicks[t] == 1);

  ASSERT_TRUE(night.RunUntil(6 * 60 * kTicksPerSecond));
  const NightLog& log = night.Log();

  // The polls acted at the first tick at or after each time: 23:59:05, 00:01:05, 00:02:05.
  EXPECT_EQ(log.recordStartPoll, 60 * kTicksPerSecond);
  EXPECT_EQ(log.recordStopPoll, 180 * kTicksPerSecond);
  EXPECT_EQ(log.beaconStartPoll, 240 * kTicksPerSecond);

  // The recording: one record per block captured between the two polls, no block lost or
  // heard twice, each bit for bit what the receiver's pass over the same file gives.
  const int blocksInWindow =
      static_cast<int>(log.recordStopPoll / kBlockTicks - log.recordStartPoll / kBlockTicks);
  EXPECT_EQ(log.recordToBlock - log.recordFromBlock, blocksInWindow);
  EXPECT_EQ(s.RecordCount, blocksInWindow);
  const auto offline = night.folder.Path() / "offline.dat";
  const WavRecordResult all = RecordWavFile(night.Band(), offline);
  ASSERT_TRUE(all.ok) << all.error;
  const std::vector<unsigned char> allRecords = testing::ReadBytes(offline);
  ASSERT_GE(allRecords.size(), static_cast<std::size_t>(log.recordToBlock) * kSpectrumRecordBytes);
  const std::vector<unsigned char> expected(
      allRecords.begin() + std::ptrdiff_t{log.recordFromBlock} * kSpectrumRecordBytes,
      allRecords.begin() + std::ptrdiff_t{log.recordToBlock} * kSpectrumRecordBytes);
  const std::vector<unsigned char> stored = testing::ReadBytes(night.folder.Path() / "store.dat");
  EXPECT_EQ(stored.size(), expected.size());
  EXPECT_TRUE(stored == expected) << "store.dat differs from the receiver's pass";

  // The beacon went on the air once and came off once, after its closing ident's 7 s.
  EXPECT_EQ(log.txOns, 1);
  EXPECT_EQ(log.txOffs, 1);
  ASSERT_GE(log.closingStarted, 0) << "the text never ran out";
  EXPECT_GE(log.txOff, log.closingStarted + 7 * kTicksPerSecond);

  // The morning after: off the air, the key line and PTT low, nothing armed, the receiver on.
  EXPECT_FALSE(s.TxActive);
  EXPECT_FALSE(s.BeaconActive);
  EXPECT_FALSE(s.RecordingActive);
  EXPECT_FALSE(s.RecordStartArmed || s.RecordStopArmed || s.BeaconStartArmed || s.BeaconStopArmed);
  EXPECT_FALSE(s.IdentAudioActive);
  EXPECT_FALSE(s.KeyLineOn);
  EXPECT_FALSE(night.serial.rts);
  EXPECT_FALSE(night.serial.dtr);
  for (C timer : {C::Timer3, C::Timer4, C::Timer5, C::Timer6}) {
    EXPECT_FALSE(night.controls.IsEnabled(timer)) << static_cast<int>(timer);
  }
  EXPECT_FALSE(night.controls.IsVisible(C::Panel6));
  EXPECT_FALSE(night.controls.IsVisible(C::Panel2));
  EXPECT_TRUE(night.controls.IsEnabled(C::Timer2));
  EXPECT_TRUE(night.playback.Paused());
  EXPECT_EQ(night.controls.Text(C::Memo1), "");
  EXPECT_TRUE(night.controls.Boxes().empty());

  // On the air, block for block: what the station sends for the text alone (the two silent
  // lead blocks, the silent first refill, the elements and the one blank element after them,
  // but not its closing silence), then the ident, then silence until Tx OFF.
  std::vector<AudioBlock> text;
  ASSERT_TRUE(
      RenderTransmission(kBeaconText, 1, night.folder.Path().string(), [&](const AudioBlock& b) {
        text.push_back(b);
        return true;
      }));
  text.pop_back();
  // The ident began with the refill that built the blank element after the text, when the
  // block two before it had been played: not a column of the text was left behind it.
  EXPECT_EQ(log.playedAtClosing, static_cast<int>(text.size()) - 2);
  night.station.reset();  // closes the devices: the WAV written is complete
  EXPECT_EQ(night.playback.LostAudio(), "");
  const std::vector<AudioBlock> air = BlocksOfWav(night.Air());
  ASSERT_EQ(static_cast<int>(air.size()), night.playback.Played());
  const std::size_t sent = std::min(air.size(), text.size());
  for (std::size_t b = 0; b < sent; ++b) ASSERT_EQ(air[b], text[b]) << "block " << b;
  if (form.keyed) {
    // The sound stands still while the key line spells the ident: the two buffers queued when
    // it began, the last element and the blank one after it, wait; both are silent.
    ASSERT_GE(air.size() + 2, text.size());
    for (std::size_t b = sent; b < air.size(); ++b) EXPECT_TRUE(IsSilent(air[b])) << b;
  } else {
    ASSERT_EQ(identBlocks, form.audioBlocks);
    // The Morse ends in the clip's last block with tone in it; silence pads the clip after it.
    std::size_t toneBlocks = 0;
    for (std::size_t i = 0; i < identAudio.size(); ++i) {
      if (identAudio[i] != 0) toneBlocks = i / kBlockLength + 1;
    }
    ASSERT_GE(air.size(), text.size() + toneBlocks) << "the Morse is heard whole";
    // The clip as far as it went, then silence until Tx OFF.
    const std::size_t closing = air.size() - text.size();
    for (std::size_t b = 0; b < closing; ++b) {
      if (b < static_cast<std::size_t>(identBlocks)) {
        const auto first = identAudio.begin() + static_cast<std::ptrdiff_t>(b) * kBlockLength;
        EXPECT_TRUE(std::equal(first, first + kBlockLength, air[text.size() + b].begin()))
            << "ident block " << b;
      } else {
        EXPECT_TRUE(IsSilent(air[text.size() + b])) << "block " << b << " after the ident";
      }
    }
    // Tx OFF comes 7 s after the ident began, or when its last tone has been heard if that is
    // later; the silence that pads the clip is not waited for.
    const auto sevenSeconds = static_cast<std::size_t>(7 * kTicksPerSecond / kBlockTicks);
    EXPECT_LE(closing, std::max(toneBlocks, sevenSeconds));
    // The ident began when the last two blocks of the text were still to be heard.
    if (static_cast<Ticks>(toneBlocks + 2) * kBlockTicks > 7 * kTicksPerSecond) {
      EXPECT_EQ(closing, toneBlocks) << "Tx OFF waits for the last tone of a long ident";
    }
  }

  // The serial port: PTT up for the beacon only; the key line follows the text's elements,
  // then spells the ident, and PTT drops after it.
  std::vector<std::string> lines;
  if (form.keyed) {
    lines = {"open COM1", "rts on"};
    auto elements = std::make_unique<StationState>();
    elements->SpeedFactor = 1;
    for (const char* c = kBeaconText; *c != '\0'; ++c) {
      AppendGlyph(*elements, static_cast<unsigned char>(*c));
    }
    std::vector<bool> keyed;
    for (int e = 1; e <= elements->QueueCount; ++e) keyed.push_back(elements->ElementQueue[e] == 1);
    bool on = false;
    AppendKeying(lines, on, keyed);
    AppendKeying(lines, on, identTicks);
    lines.push_back("rts off");
  }
  EXPECT_EQ(night.serial.log, lines);

  EXPECT_EQ(night.playback.LostAudio(), "");
}

INSTANTIATE_TEST_SUITE_P(IdentForms, UnattendedNightTest,
                         ::testing::Values(IdentForm{"G4ABC COM1", true, 0},
                                           IdentForm{"G4ABC NONE", false, 29},
                                           IdentForm{"E NONE", false, 15}),
                         [](const ::testing::TestParamInfo<IdentForm>& info) {
                           return info.param.keyed
                                      ? std::string("KeyedIdent")
                                      : "AudioIdentOf" + std::to_string(info.param.audioBlocks) +
                                            "Blocks";
                         });

}  // namespace
}  // namespace tarnwick
