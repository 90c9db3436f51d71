// SPDX-License-Identifier: GPL-3.0-or-later
// The station's stderr guarded: on a pipe of the test's own standing for the real stderr, lines
// pass in order, a library's flood is written once and counted, a writer is never held up by a
// real stderr that nobody reads, and what was said last reaches it at the end.
#include "process/stderr/stderr_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;

// The real stderr of the test's own: a pipe whose far end the test reads, or does not. The
// guarded descriptor starts as a copy of its write end, as a station's fd 2 starts on a terminal.
class RealStderr {
 public:
  explicit RealStderr(int size = 1024 * 1024) {
    if (pipe2(fds_, O_CLOEXEC) != 0) return;
    fcntl(fds_[1], F_SETPIPE_SZ, size);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    guarded_ = fcntl(fds_[1], F_DUPFD_CLOEXEC, 3);
  }
  ~RealStderr() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    for (int fd : {fds_[0], fds_[1], guarded_}) {
      if (fd >= 0) close(fd);
    }
  }
  int Guarded() const { return guarded_; }
  // From now on a thread of the test takes whatever comes.
  void StartReading() {
    if (reader_.joinable()) return;
    reader_ = std::thread([this] {
      char chunk[65536];
      while (!stop_) {
        pollfd in{fds_[0], POLLIN, 0};
        poll(&in, 1, 20);
        const ssize_t n = read(fds_[0], chunk, sizeof chunk);
        std::lock_guard lock(mutex_);
        if (n > 0) heard_.append(chunk, static_cast<std::size_t>(n));
        if (n == 0) ended_ = true;
        if (n == 0) return;
      }
    });
  }
  // What has reached the far end, once `expected` has (or ten seconds have passed).
  std::string HeardOnce(const std::string& expected) {
    StartReading();
    return WaitFor([&] { return heard_.find(expected) != std::string::npos; });
  }
  // Everything, once every writer has let go: the guard has given the descriptor back, and its
  // threads have written what they had and gone.
  std::string HeardAll() {
    close(fds_[1]);
    close(guarded_);
    fds_[1] = guarded_ = -1;
    StartReading();
    return WaitFor([&] { return ended_; });
  }

 private:
  template <typename Done>
  std::string WaitFor(Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (done() || std::chrono::steady_clock::now() > giveUp) return heard_;
      }
      std::this_thread::sleep_for(5ms);
    }
  }

  int fds_[2] = {-1, -1};
  int guarded_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string heard_;
  bool ended_ = false;
};

// What a library does: one write() of a line to the descriptor, from a thread of its own.
// Returns how many of them the descriptor took.
int Write(int fd, const std::string& line) {
  const std::string whole = line + "\n";
  return ::write(fd, whole.data(), whole.size()) == static_cast<ssize_t>(whole.size()) ? 1 : 0;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sum of the counts in the lines matching `pattern` (its first group a number).
std::uint64_t Counted(const std::string& text, const std::string& pattern) {
  std::uint64_t sum = 0;
  const std::regex told(pattern);
  for (const std::string& line : LinesOf(text)) {
    std::smatch match;
    if (std::regex_search(line, match, told)) sum += std::stoull(match[1]);
  }
  return sum;
}

TEST(StderrGuardTest, LinesPassInOrder) {
  RealStderr real;
  std::ostream own(nullptr);
  {
    StderrGuard guard(real.Guarded(), own, GuardEnd::GiveBack);
    ASSERT_TRUE(guard.Active());
    for (int i = 0; i < 50; ++i) {
      Write(real.Guarded(), "library line " + std::to_string(i));
      if (i % 10 == 0) own << "tarnwick: station line " << i << std::endl;
    }
  }
  std::vector<std::string> library;
  std::vector<std::string> station;
  for (const std::string& line : LinesOf(real.HeardAll())) {
    (line.rfind("tarnwick: ", 0) == 0 ? station : library).push_back(line);
  }
  ASSERT_EQ(library.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(library[i], "library line " + std::to_string(i));
  EXPECT_EQ(station,
            (std::vector<std::string>{"tarnwick: station line 0", "tarnwick: station line 10",
                                      "tarnwick: station line 20", "tarnwick: station line 30",
                                      "tarnwick: station line 40"}));
}

struct FloodCase {
  const char* name;
  std::vector<std::string> cycle;
  const char* count;  // the count it is told with, as a pattern
};

void PrintTo(const FloodCase& flood, std::ostream* out) {
  *out << flood.name;
}

class FloodTest : public testing::TestWithParam<FloodCase> {};

// A library's thread says the same again and again, as fast as it can: the real stderr hears
// it once, and how many more times.
TEST_P(FloodTest, IsWrittenOnceAndCounted) {
  const FloodCase& flood = GetParam();
  RealStderr real;
  real.StartReading();
  std::ostream own(nullptr);
  int taken = 0;
  {
    StderrGuard guard(real.Guarded(), own, GuardEnd::GiveBack);
    std::thread library([&] {
      for (int i = 0; i < 20000; ++i) {
        for (const std::string& line : flood.cycle) taken += Write(real.Guarded(), line);
      }
    });
    library.join();
  }
  const std::string heard = real.HeardAll();
  const std::vector<std::string> lines = LinesOf(heard);
  ASSERT_GE(lines.size(), flood.cycle.size() + 1) << heard;
  for (std::size_t i = 0; i < flood.cycle.size(); ++i) EXPECT_EQ(lines[i], flood.cycle[i]);
  EXPECT_TRUE(std::regex_search(heard, std::regex(flood.count))) << heard;
  // Every line the descriptor took is either written or counted. (Should the pipe ever be full
  // for a moment, the cycle read back is broken there, and written again.)
  std::uint64_t written = 0;
  for (const std::string& line : lines) written += line.rfind("tarnwick: ", 0) == 0 ? 0 : 1;
  EXPECT_EQ(written + Counted(heard, "^tarnwick: left out ([0-9]+) "),
            static_cast<std::uint64_t>(taken))
      << heard;
  EXPECT_LT(heard.size(), 20000u) << heard;
}

INSTANTIATE_TEST_SUITE_P(
    Library, FloodTest,
    testing::Values(
        FloodCase{"OneLine",
                  {"ALSA lib pcm.c:8570:(snd_pcm_recover) underrun occurred"},
                  "tarnwick: left out [0-9]+ repeats of the line \"ALSA lib pcm"},
        FloodCase{"PortAudiosThreeLines",
                  {"Expression 'ret' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1736",
                   "Expression 'AlsaOpen( hostApi, parameters, streamDir, &pcm )' failed in "
                   "'src/hostapi/alsa/pa_linux_alsa.c', line: 1904",
                   "Expression 'PaAlsaStreamComponent_Initialize( &self->capture, alsaApi, "
                   "inParams, StreamDirection_In, NULL != callback )' failed in "
                   "'src/hostapi/alsa/pa_linux_alsa.c', line: 2171"},
                  "tarnwick: left out [0-9]+ lines repeating the cycle of 3 lines that begins "
                  "\"Expression 'ret'"}),
    [](const testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

// Nobody reads the real stderr (a pager paused, a terminal stopped with Ctrl-S): a library's
// thread writing a great deal still finishes, and once the real stderr is read again it hears
// how many lines found no room.
TEST(StderrGuardTest, AWriterIsNotHeldUpByAStderrNobodyReads) {
  RealStderr real(4096);
  std::ostream own(nullptr);
  StderrLimits limits;
  limits.libraries = {1000000, 0};  // no flood limit here: only the room waiting counts
  limits.waiting = 64 * 1024;
  limits.librariesWaiting = 48 * 1024;
  constexpr int kLines = 20000;  // two megabytes, thirty times what may wait
  int taken = 0;
  {
    StderrGuard guard(real.Guarded(), own, GuardEnd::GiveBack, limits);
    std::packaged_task<void()> write([&] {
      for (int i = 0; i < kLines; ++i) {
        taken += Write(real.Guarded(), "line " + std::to_string(i) + std::string(90, '.'));
      }
    });
    std::future<void> written = write.get_future();
    std::thread library(std::move(write));
    const bool finished = written.wait_for(30s) == std::future_status::ready;
    if (!finished) real.StartReading();  // lets the writer go, so that the test can end
    library.join();
    ASSERT_TRUE(finished) << "the writer was held up by a stderr that nobody reads";
    own << "tarnwick: a line of the station's own, said while nobody reads" << std::endl;
    real.StartReading();
  }
  const std::string heard = real.HeardAll();
  std::uint64_t lines = 0;
  for (const std::string& line : LinesOf(heard)) lines += line.rfind("line ", 0) == 0 ? 1 : 0;
  const std::uint64_t dropped =
      Counted(heard, "left out ([0-9]+) lines? of messages while stderr was not taking them");
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(lines + dropped, static_cast<std::uint64_t>(taken));
  EXPECT_NE(heard.find("tarnwick: a line of the station's own, said while nobody reads\n"),
            std::string::npos);
}

// A library's flood of lines that all differ is held to its limits; the station's own lines
// said meanwhile are all there.
TEST(StderrGuardTest, TheStationsLinesOutlastALibrarysFlood) {
  RealStderr real;
  real.StartReading();
  std::ostream own(nullptr);
  int taken = 0;
  {
    StderrGuard guard(real.Guarded(), own, GuardEnd::GiveBack);
    std::thread library([&] {
      for (int i = 0; i < 100000; ++i) {
        taken += Write(real.Guarded(), "snd_pcm_recover at sample " + std::to_string(i));
      }
    });
    for (int i = 0; i < 20; ++i) own << "tarnwick: Audio input lost, said " << i << "\n";
    library.join();
  }
  const std::string heard = real.HeardAll();
  for (int i = 0; i < 20; ++i) {
    EXPECT_NE(heard.find("tarnwick: Audio input lost, said " + std::to_string(i) + "\n"),
              std::string::npos)
        << i;
  }
  std::uint64_t written = 0;
  for (const std::string& line : LinesOf(heard)) written += line.rfind("snd_pcm", 0) == 0 ? 1 : 0;
  EXPECT_EQ(written, StderrLimits{}.libraries.burst);
  EXPECT_EQ(written + Counted(heard, "left out ([0-9]+) lines from the libraries before the end"),
            static_cast<std::uint64_t>(taken));
}

// The last words of a normal exit: a line held as a possible repeat, a count not yet told, a
// line with no end and the station's own last line all reach the real stderr by the end of the
// guard, whether it gives the descriptor back or keeps it to the end of the process.
TEST(StderrGuardTest, TheTailIsWrittenOutByTheEnd) {
  for (const GuardEnd end : {GuardEnd::GiveBack, GuardEnd::KeepToExit}) {
    RealStderr real;
    std::ostream own(nullptr);
    {
      StderrGuard guard(real.Guarded(), own, end);
      for (const char* line : {"a", "a", "a", "b", "c", "b"}) Write(real.Guarded(), line);
      [[maybe_unused]] const ssize_t n = ::write(real.Guarded(), "no end", 6);
      own << "tarnwick: the station's last line" << std::endl;
    }
    // Written by now; the far end is read only from here on.
    const std::string heard = real.HeardOnce("no end\n");
    std::vector<std::string> library;
    bool ownLine = false;
    for (const std::string& line : LinesOf(heard)) {
      if (line == "tarnwick: the station's last line") {
        ownLine = true;
      } else {
        library.push_back(line);
      }
    }
    EXPECT_EQ(library,
              (std::vector<std::string>{"a", "tarnwick: left out 2 repeats of the line \"a\"", "b",
                                        "c", "b", "no end"}));
    EXPECT_TRUE(ownLine) << heard;
  }
}

// A descriptor that was closed, or whose far end nobody holds any more (a pager quit): the
// guard takes it all the same, and nothing said to it ends the process.
TEST(StderrGuardTest, AStderrThatTakesNothingHarmsNothing) {
  for (const bool closed : {true, false}) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    if (closed) close(fds[1]);
    std::ostream own(nullptr);
    {
      StderrGuard guard(fds[1], own, GuardEnd::GiveBack);
      EXPECT_TRUE(guard.Active());
      for (int i = 0; i < 1000; ++i) Write(fds[1], "into nothing " + std::to_string(i));
      own << "tarnwick: nobody hears this" << std::endl;
    }
    // Given back: /dev/null where nothing was, the pipe with no reader where that was.
    EXPECT_GE(fcntl(fds[1], F_GETFD), 0);
    close(fds[1]);
  }
}

}  // namespace
}  // namespace tarnwick::app
