// SPDX-License-Identifier: GPL-3.0-or-later
// "Record" and "Close Record" on the real station with fake devices: what reaches the file,
// when it stops, and what the operator is told when it cannot be written.
#include "recording/recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "fakes/fake_station.h"
#include "fakes/file_nodes.h"
#include "receiver/test_signals.h"
#include "recording/recording_file.h"
#include "recording_test_support.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::RecordsOfFile;

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { s.Start(); }

  // One captured block and the receive poll, as the window runs it while Timer2 is on. The
  // rows of every pass that appends a record are kept, to hold the file against.
  void Pass() {
    const int before = s.State().RecordCount;
    const bool wasRecording = s.State().RecordingActive;
    s.capture.Finish(testing::BlockAt(noise, next++ % kNoiseBlocks));
    if (s.controls.IsEnabled(C::Timer2)) s.station->Timer2Timer();
    if (wasRecording && s.State().RecordCount != before) appended.push_back(s.State().SpectrumRow);
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) Pass();
  }
  std::filesystem::path Store() const { return s.folder.Path() / "store.dat"; }
  std::uintmax_t StoreSize() const { return std::filesystem::file_size(Store()); }
  bool Recording() const { return s.station->State().RecordingActive; }
  // "Record" and "Close Record" as they can be pressed.
  bool ButtonsSayRecording() const {
    return !s.controls.IsEnabled(C::Button8) && s.controls.IsEnabled(C::Button9);
  }
  bool ButtonsSayIdle() const {
    return s.controls.IsEnabled(C::Button8) && !s.controls.IsEnabled(C::Button9);
  }
  // Each record bit for bit as the rows of its pass.
  ::testing::AssertionResult FileHoldsTheAppendedPasses() const {
    const auto records = RecordsOfFile(Store());
    if (StoreSize() != appended.size() * 1024) {
      return ::testing::AssertionFailure()
             << StoreSize() << " bytes for " << appended.size() << " passes";
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (std::memcmp(records[i].data(), appended[i].data(), 1024) != 0) {
        return ::testing::AssertionFailure() << "record " << i << " differs from its pass";
      }
    }
    return ::testing::AssertionSuccess();
  }

  static constexpr int kNoiseBlocks = 16;
  const std::vector<std::int16_t> noise = testing::NoisyTone(kNoiseBlocks * kBlockLength, 5);
  int next = 0;
  testing::FakeStation s{"G4ABC NONE"};
  std::vector<SpectrumRowArray> appended;
};

TEST_F(RecorderTest, EveryPassReachesTheFileAsItIsMadeBitForBit) {
  s.station->Button8Click();
  EXPECT_TRUE(Recording());
  EXPECT_TRUE(ButtonsSayRecording());
  EXPECT_EQ(StoreSize(), 0u);
  Passes(3);
  EXPECT_EQ(StoreSize(), 3u * 1024) << "each record is in the file before the next pass";
  Passes(2);
  s.station->Button9Click();
  EXPECT_FALSE(Recording());
  EXPECT_TRUE(ButtonsSayIdle());
  ASSERT_EQ(appended.size(), 5u);
  EXPECT_TRUE(FileHoldsTheAppendedPasses());
  Passes(2);
  EXPECT_EQ(StoreSize(), 5u * 1024) << "nothing after Close Record";
  EXPECT_TRUE(s.controls.Boxes().empty());
}

TEST_F(RecorderTest, StopsByItselfAfter7294RecordsAndRecordStartsOver) {
  s.station->Button8Click();
  Passes(7294);
  EXPECT_FALSE(Recording());
  EXPECT_TRUE(ButtonsSayIdle());
  EXPECT_EQ(StoreSize(), 7469056u);
  EXPECT_TRUE(FileHoldsTheAppendedPasses());
  Passes(3);
  EXPECT_EQ(StoreSize(), 7469056u);

  appended.clear();
  s.station->Button8Click();
  EXPECT_EQ(StoreSize(), 0u);
  EXPECT_EQ(s.State().RecordCount, 0);
  Passes(2);
  s.station->Button9Click();
  EXPECT_TRUE(FileHoldsTheAppendedPasses());
}

TEST_F(RecorderTest, ATransmissionAddsNothingAndTheRecordingGoesOnAfterIt) {
  s.station->Button8Click();
  Passes(2);
  s.station->Button4Click();  // Tx ON: capture and the poll stop
  Passes(3);
  EXPECT_EQ(appended.size(), 2u);
  EXPECT_TRUE(Recording());
  s.station->Button5Click();  // Tx OFF gives "Record" back, though a recording runs
  EXPECT_TRUE(s.controls.IsEnabled(C::Button8));
  // The first poll after Tx OFF, before the card has heard a new block: the buffers that Tx
  // ON's capture reset handed back hold the last block heard, already recorded.
  s.station->Timer2Timer();
  EXPECT_EQ(s.State().RecordCount, 2) << "a block recorded twice across the transmission";
  Passes(2);
  EXPECT_EQ(appended.size(), 4u);

  // "Record" pressed now leaves the running recording alone.
  s.station->Button8Click();
  EXPECT_TRUE(Recording());
  EXPECT_TRUE(ButtonsSayRecording());
  Passes(1);
  s.station->Button9Click();
  EXPECT_TRUE(FileHoldsTheAppendedPasses());
  EXPECT_EQ(appended.size(), 5u);
}

// Input lost while the station was held up comes as silent blocks in its place: each is a pass
// and a record, so the recording keeps its time, a record a block, across the gap.
TEST_F(RecorderTest, AGapInTheInputIsRecordedAsSilenceOfItsLength) {
  s.station->Button8Click();
  Passes(2);
  ASSERT_TRUE(s.capture.TellGap(InputGap{6 * kBlockLength, true, 6}));
  Passes(2);
  for (int poll = 0; poll < 10; ++poll) s.station->Timer2Timer();
  s.station->Button9Click();
  ASSERT_EQ(StoreSize(), (2u + 6u + 2u) * 1024);
  const auto records = RecordsOfFile(Store());
  // The analysis window spans two blocks: from the second silent block on it holds silence
  // alone.
  for (std::size_t k = 3; k < 8; ++k) {
    EXPECT_TRUE(std::all_of(records[k].begin(), records[k].end(), [](float v) { return v == 0; }))
        << "record " << k;
  }
  EXPECT_FALSE(std::all_of(records[9].begin(), records[9].end(), [](float v) { return v == 0; }));
  s.window.RunPending();
  EXPECT_EQ(s.controls.Reports(),
            std::vector<std::string>{
                "Audio input: 2 s lost while the station was held up; filled with silence"});
}

TEST_F(RecorderTest, AStopWithNoRecordingClosesNothingAndSetsTheButtons) {
  s.station->Button8Click();
  Passes(2);
  s.station->Button9Click();
  s.station->StopRecording();  // a scheduled stop after "Close Record"
  EXPECT_TRUE(ButtonsSayIdle());
  EXPECT_TRUE(FileHoldsTheAppendedPasses());
  EXPECT_TRUE(s.controls.Boxes().empty());
}

// What stands in the way of a recording is reported once, and the station stays idle and
// receiving; the file of another writer is not touched.
TEST_F(RecorderTest, AFileThatCannotBeWrittenIsReportedAndTheStationStaysIdle) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    const char* says;
  };
  RecordingFile otherStation;
  // A FIFO or a device under the name is refused without being opened: a FIFO's reader or a
  // serial device would take the opening as a writer coming (a serial port raises its lines).
  std::optional<testing::WaitingFifo> fifo;
  std::optional<testing::OpenWatch> watch;
  const auto waitingFifo = [&](const std::filesystem::path& at) {
    fifo.emplace(at);
    ASSERT_TRUE(fifo->Ready());
    watch.emplace(at);
  };
  const Case cases[] = {
      {"a folder in its place", [](const auto& p) { std::filesystem::create_directory(p); },
       "store.dat cannot be created"},
      {"a FIFO in its place", waitingFifo, "store.dat cannot be created: it is not a regular file"},
      {"a link to a FIFO",
       [&](const auto& p) {
         waitingFifo(p.parent_path() / "pipe");
         std::filesystem::create_symlink("pipe", p);
       },
       "store.dat cannot be created: it is not a regular file"},
      {"a link to a device", [](const auto& p) { std::filesystem::create_symlink("/dev/null", p); },
       "store.dat cannot be created: it is not a regular file"},
      {"another station recording into it",
       [&](const auto& p) {
         ASSERT_TRUE(testing::WriteBytes(p, std::vector<unsigned char>(2048, 7)));
         ASSERT_EQ(otherStation.Open(p), RecordingFile::OpenOutcome::Opened);
       },
       "Another station is already recording into store.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeStation other{"G4ABC NONE"};
    other.Start();
    const auto store = other.folder.Path() / "store.dat";
    c.prepare(store);
    other.station->Button8Click();
    ASSERT_EQ(other.controls.Boxes().size(), 1u);
    EXPECT_EQ(other.controls.Boxes()[0].title, "Halvaren Tarnwick Program");
    EXPECT_NE(other.controls.Boxes()[0].text.find(c.says), std::string::npos)
        << other.controls.Boxes()[0].text;
    EXPECT_FALSE(other.State().RecordingActive);
    EXPECT_TRUE(other.controls.IsEnabled(C::Button8));
    EXPECT_FALSE(other.controls.IsEnabled(C::Button9));
    other.capture.Finish(testing::BlockAt(noise, 0));
    other.station->Timer2Timer();
    other.station->Button9Click();
    EXPECT_EQ(other.controls.Boxes().size(), 1u);
    if (std::filesystem::is_regular_file(store)) {
      EXPECT_EQ(testing::ReadBytes(store), std::vector<unsigned char>(2048, 7));
    }
    if (fifo) {
      EXPECT_EQ(watch->Opens(), 0) << "never opened";
      EXPECT_EQ(fifo->Received(), "");
    }
    otherStation.Close();
    fifo.reset();
    watch.reset();
  }
}

// A full disk, as a file-size limit stands in for it: the recording stops at the record that
// could not be written, the file keeps the whole records before it, and the operator is told
// once.
TEST_F(RecorderTest, AFailedWriteStopsTheRecordingKeepingTheWholeRecordsBeforeIt) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 3 * 1024 + 500;  // room for three records and half of a fourth
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  s.station->Button8Click();
  Passes(6);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(Recording());
  EXPECT_TRUE(ButtonsSayIdle());
  EXPECT_EQ(StoreSize(), 3u * 1024);
  appended.resize(3);
  EXPECT_TRUE(FileHoldsTheAppendedPasses());
  ASSERT_EQ(s.controls.Boxes().size(), 1u);
  EXPECT_NE(s.controls.Boxes()[0].text.find("Recording Stopped"), std::string::npos);
  EXPECT_NE(s.controls.Boxes()[0].text.find("3 records are kept"), std::string::npos)
      << s.controls.Boxes()[0].text;
}

}  // namespace
}  // namespace tarnwick
