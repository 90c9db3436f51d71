// SPDX-License-Identifier: GPL-3.0-or-later
// What the tools and the station's WAV options do to the files they are given: an output is
// written to what its name stands for and never destroys an input or a device, and a WAV
// input gets the same verdict from every reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/setup/sound_setup.h"
#include "audio/wav/block_pacer.h"
#include "fakes/fake_station.h"
#include "programs/cli/cli_commands.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// on a lost file as well as on a changed one.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is mono with 16-bit samples, so one frame is one sample of two bytes. The samples form
// a sawtooth from 0 to 63 * 300 = 18900, within the 16-bit range. False means that opening,
// writing or closing failed.
bool WriteWav(const fs::path& path, int samples) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<std::int16_t> tone(static_cast<std::size_t>(samples));
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(i % 64 * 300);
  const bool ok = sf_write_short(file, tone.data(), samples) == samples;
  // The close stands first in the condition, so the file is closed even after a short write.
  return sf_close(file) == 0 && ok;
}

// The frame count libsndfile finds on opening, or -1 when it cannot open the file. No expected
// count is negative, so a file damaged beyond reading fails the checks too.
sf_count_t FramesOf(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return -1;
  sf_close(file);
  return info.frames;
}

// Runs one command of tarnwick-cli as its main would; the exit code.
int Cli(int (*command)(int, char**), std::vector<std::string> args) {
  // The pointers lead into the strings of `args`, a copy owned by this call, so they stay valid
  // and writable while the command runs. No program name goes in front: the first argument is
  // argv[0].
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return command(static_cast<int>(argv.size()), argv.data());
}

// The station's two WAV options as main takes them: the error that refuses the start, or, when
// it may start, the playback file opened and closed again without a block sent.
std::string StartAndEndStation(const fs::path& capture, const fs::path& playback) {
  SoundOptions options;
  options.captureWav = capture.string();
  options.playbackWav = playback.string();
  options.pace = kMaxPace;
  SoundDevices devices = MakeSoundDevices(options);
  if (!devices.error.empty()) return devices.error;
  if (!devices.playback->Open(kSampleRate, [](int) {})) return "playback did not open";
  devices.playback->Close();
  return "";
}

// One row of the table below. The loop calls `prepare`, `run` and `check` in that order on the
// same folder.
struct FileCase {
  const char* name;
  // Sets up the folder; false when the case cannot run here (it needs root).
  std::function<bool(const fs::path&)> prepare;
  // The command; true when it succeeded.
  std::function<bool(const fs::path&)> run;
  // False marks a refusal: `run` must then report failure, and `check` still looks for what the
  // refusal must have left as it was.
  bool succeeds;
  // What the folder must hold afterwards.
  std::function<void(const fs::path&)> check;
};

// Everything a reader gets from a FIFO until the writer closes it, read while `write` runs.
std::string ReadFifoWhile(const fs::path& fifo, const std::function<bool()>& write, bool& wrote) {
  // The reader needs a thread of its own: opening one end of a FIFO blocks until the other end is
  // opened, and a writer blocks once the pipe is full. `write` has to open the FIFO and close it
  // again, since the read loop ends at the writer's close and the join waits for that.
  std::string got;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    if (fd >= 0) ::close(fd);
  });
  // `write` runs on the calling thread. `got` belongs to the reader until the join, so it needs no
  // lock.
  wrote = write();
  reader.join();
  return got;
}

// Starts at the highest byte, at + 3, and shifts each lower one in: the bytes 24 08 00 00 (hex)
// give 0x0824 = 2084. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the higher bits. The caller makes sure that at + 3 lies within the string.
std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

TEST(OutputFiles, EachOutputGoesWhereItsNameLeadsAndNoInputIsEverDestroyed) {
  const std::string oldText = "not a wav, and not to be lost";
  // Filled by the first case's `run` and read by its `check`. It is declared outside the table
  // because both lambdas hold it by reference.
  std::string fromFifo;
  const FileCase cases[] = {
      {"send into a FIFO gives its reader the whole file, the sizes in the header from the start",
       [](const fs::path& d) { return ::mkfifo((d / "pipe").c_str(), 0600) == 0; },
       [&fromFifo](const fs::path& d) {
         bool ok = false;
         fromFifo = ReadFifoWhile(
             d / "pipe",
             [&d] {
               return Cli(cli::RunSend, {"EE", (d / "pipe").string()}) == 0;
             },
             ok);
         return ok;
       },
       true,
       [&fromFifo](const fs::path& d) {
         EXPECT_TRUE(fs::is_fifo(d / "pipe"));
         // Stops this check before the header fields are read from a string too short to hold
         // them.
         ASSERT_GT(fromFifo.size(), 44u);
         // The RIFF size at offset 4 counts what follows its own four bytes, hence 8 less than the
         // whole. A FIFO cannot be rewound to correct a header, so the sizes must be right when
         // first written.
         EXPECT_EQ(LittleEndianAt(fromFifo, 4), fromFifo.size() - 8) << "RIFF size";
         EXPECT_EQ(LittleEndianAt(fromFifo, 40), fromFifo.size() - 44) << "data size";
         // The temporary stream is closed at the end of this statement, so the copy is complete
         // before it is opened as a WAV.
         std::ofstream(d / "copy.wav", std::ios::binary) << fromFifo;
         EXPECT_EQ(FramesOf(d / "copy.wav"), static_cast<sf_count_t>(fromFifo.size() - 44) / 2);
       }},
      {"send through a symbolic link writes the file it names",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         std::ofstream(d / "sub" / "real.wav") << "old";
         // The target is relative to the folder of the link, not to the working directory.
         fs::create_symlink("sub/real.wav", d / "link.wav");
         return true;
       },
       [](const fs::path& d) {
         return Cli(cli::RunSend, {"E", (d / "link.wav").string()}) == 0;
       },
       true,
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.wav"));
         // The old content was no WAV and would give -1, so a positive count shows that the target
         // itself was rewritten.
         EXPECT_GT(FramesOf(d / "sub" / "real.wav"), 0);
       }},
      {"record into a FIFO writes into the FIFO",
       [](const fs::path& d) {
         return WriteWav(d / "in.wav", 6 * kBlockLength) &&
                ::mkfifo((d / "pipe").c_str(), 0600) == 0;
       },
       [](const fs::path& d) {
         // Opened for reading first, so the writer finds a reader; the records fit the pipe.
         const int reader = ::open((d / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
         const bool ok = Cli(cli::RunRecord, {(d / "in.wav").string(), (d / "pipe").string()}) == 0;
         char buffer[65536];
         // The bytes outlive the writer's close only because this reading end has been open
         // throughout.
         const ssize_t got = ::read(reader, buffer, sizeof buffer);
         ::close(reader);
         return ok && got > 0;
       },
       true, [](const fs::path& d) { EXPECT_TRUE(fs::is_fifo(d / "pipe")); }},
      {"send to a device writes to the device and leaves the node",
       [](const fs::path& d) {
         // Making a device node needs root; without it the case is skipped, not failed.
         if (::geteuid() != 0) return false;
         return ::mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       [](const fs::path& d) {
         return Cli(cli::RunSend, {"E", (d / "null").string()}) == 0;
       },
       true, [](const fs::path& d) { EXPECT_TRUE(fs::is_character_file(d / "null")); }},
      {"record refuses to write over its own input",
       [](const fs::path& d) { return WriteWav(d / "a.wav", 4 * kBlockLength); },
       [](const fs::path& d) {
         return Cli(cli::RunRecord, {(d / "a.wav").string(), (d / "a.wav").string()}) == 0;
       },
       false, [](const fs::path& d) { EXPECT_EQ(FramesOf(d / "a.wav"), 4 * kBlockLength); }},
      {"hell refuses an output that is a link to its input",
       [](const fs::path& d) {
         // The link is made before its target exists, which is allowed. The two names differ, so
         // comparing the paths as text would not reveal that they are one file.
         fs::create_symlink("a.wav", d / "alias.png");
         return WriteWav(d / "a.wav", 30 * kBlockLength);
       },
       [](const fs::path& d) {
         return Cli(cli::RunHell, {(d / "a.wav").string(), (d / "alias.png").string()}) == 0;
       },
       false, [](const fs::path& d) { EXPECT_EQ(FramesOf(d / "a.wav"), 30 * kBlockLength); }},
      {"a playback file is left alone when nothing is sent",
       [&oldText](const fs::path& d) {
         std::ofstream(d / "old.wav") << oldText;
         return WriteWav(d / "in.wav", kBlockLength);
       },
       [](const fs::path& d) { return StartAndEndStation(d / "in.wav", d / "old.wav").empty(); },
       true,
       [&oldText](const fs::path& d) {
         EXPECT_EQ(Bytes(d / "old.wav"), oldText);
         EXPECT_FALSE(fs::exists(d / "new.wav"));
       }},
      {"a playback file that does not exist is not made when nothing is sent",
       [](const fs::path& d) { return WriteWav(d / "in.wav", kBlockLength); },
       [](const fs::path& d) { return StartAndEndStation(d / "in.wav", d / "new.wav").empty(); },
       true, [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "new.wav")); }},
      {"the station refuses one file for capture and playback",
       [](const fs::path& d) { return WriteWav(d / "x.wav", 3 * kBlockLength); },
       [](const fs::path& d) { return StartAndEndStation(d / "x.wav", d / "." / "x.wav").empty(); },
       false, [](const fs::path& d) { EXPECT_EQ(FramesOf(d / "x.wav"), 3 * kBlockLength); }},
      {"the station refuses to capture a WAV cut short",
       [](const fs::path& d) {
         if (!WriteWav(d / "cut.wav", 8 * kBlockLength)) return false;
         // A block is 2 * kBlockLength bytes, so this takes away one and a half blocks: the header
         // still promises 8, but the data holds 6.5.
         fs::resize_file(d / "cut.wav", fs::file_size(d / "cut.wav") - 3 * kBlockLength);
         return true;
       },
       [](const fs::path& d) { return StartAndEndStation(d / "cut.wav", d / "out.wav").empty(); },
       false, [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.wav")); }},
      {"record refuses the same WAV cut short",
       [](const fs::path& d) {
         if (!WriteWav(d / "cut.wav", 8 * kBlockLength)) return false;
         // The same cut as in the station's case above, so both readers are held to one verdict.
         fs::resize_file(d / "cut.wav", fs::file_size(d / "cut.wav") - 3 * kBlockLength);
         return true;
       },
       [](const fs::path& d) {
         return Cli(cli::RunRecord, {(d / "cut.wav").string(), (d / "out.dat").string()}) == 0;
       },
       false, [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "out.dat")); }},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so names such as "pipe" and "a.wav" can be used again.
    TempFolder folder;
    const fs::path& d = folder.Path();
    if (!c.prepare(d)) {
      std::cerr << "skipped here: " << c.name << "\n";
      continue;
    }
    // A wrong result does not end the case, so `check` still tells what became of the files.
    EXPECT_EQ(c.run(d), c.succeeds);
    c.check(d);
    // After success and refusal alike, no file with ".part-" in its name may remain directly in
    // the folder.
    for (const auto& e : fs::directory_iterator(d)) {
      EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos)
          << "left behind: " << e.path();
    }
  }
}

}  // namespace
}  // namespace tarnwick
