// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "fakes/sox_reference.h"
#include "fakes/test_helpers.h"
#include "receiver/test_signals.h"
#include "receiver/wav_deep_hell.h"
#include "receiver/wav_hell.h"
#include "receiver/wav_record.h"
#include "recording/offline_view.h"

namespace tarnwick {
namespace {

using testing::TempFolder;
using testing::WriteWav;

// Runs the built tarnwick-cli as a process of its own and compares its exit status, streams and
// files with what the library functions give for the same input. RunCli quotes the arguments into
// a command line, and RunShell runs that line in a test's folder and collects the results as a
// CliRun. The CliTest fixture fills a fresh folder with good and bad inputs before each test.
// CliRefuses goes through a table of failing runs, and the other tests check successful ones, by
// whole files, pixels or printed text.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An exit of -1 means that the shell did not end normally; a real exit status lies between 0 and
// 255.
struct CliRun {
  int exit = -1;
  std::string out;
  std::string err;
};

// Runs a command line of the shell in `folder`, where CLI stands for the built tarnwick-cli.
CliRun RunShell(const std::filesystem::path& folder, std::string line) {
  // TARNWICK_CLI must be a string literal, as it is joined to the quotes at compile time, and the
  // quotes keep a path with spaces in one word. Every CLI in the line is replaced, so no argument
  // or file name may hold these three letters.
  for (std::size_t at = line.find("CLI"); at != std::string::npos; at = line.find("CLI", at)) {
    line.replace(at, 3, "'" TARNWICK_CLI "'");
  }
  // The braces make the redirections cover the whole line, so the messages of each command in a
  // pipeline are caught. File names in the line are relative to the folder, because the cd comes
  // first.
  const std::string command = "cd '" + folder.string() + "' && { " + line + "; } >'" +
                              (folder / ".stdout").string() + "' 2>'" +
                              (folder / ".stderr").string() + "'";
  const int status = std::system(command.c_str());
  CliRun run;
  // std::system returns a wait status, not an exit code, so it has to be unpacked. For a pipeline
  // the shell reports the status of the last command.
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = FileText(folder / ".stdout");
  run.err = FileText(folder / ".stderr");
  // The two capture files go before the return, so that a listing of the folder taken afterwards
  // shows only what the command itself left there.
  std::filesystem::remove(folder / ".stdout");
  std::filesystem::remove(folder / ".stderr");
  return run;
}

// Runs the built tarnwick-cli with `args`, in `folder`, its standard input from `input` (a
// file of the folder), or from nothing.
CliRun RunCli(const std::filesystem::path& folder, const std::vector<std::string>& args,
              const std::string& input = "") {
  // For example, the arguments record, - and out.dat with the input text.wav give: CLI 'record'
  // '-' 'out.dat' <'text.wav'. The quotes pass tabs, spaces and empty arguments through unchanged,
  // but an argument must not hold a single quote itself.
  std::string line = "CLI";
  for (const auto& a : args) line += " '" + a + "'";
  // Reading /dev/null ends at once, so a command that reads its standard input cannot hang waiting
  // for a terminal.
  line += " <'" + (input.empty() ? std::string("/dev/null") : input) + "'";
  return RunShell(folder, line);
}

using testing::FolderEntries;

// GoogleTest makes a new fixture object for each test, so each has its own folder and no test sees
// another's files. A failed ASSERT in SetUp keeps the test body from running.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 30 whole blocks of 4096 samples and 77 samples over. The remainder fills no block, so a
    // recording of this file has 30 records.
    ASSERT_TRUE(WriteWav(Path("good.wav"), testing::NoisyTone(30 * 4096 + 77, 9)));
    // Four blocks' worth of samples, so that the rate, below the lowest accepted one of 2100, is
    // the reason for the refusal and not the length.
    ASSERT_TRUE(WriteWav(Path("rate2000.wav"), std::vector<std::int16_t>(4 * 4096), 2000));
    ASSERT_TRUE(WriteWav(Path("stereo.wav"), std::vector<std::int16_t>(8 * 4096), 11025, 2));
    // 100 samples are far less than one block of 4096.
    ASSERT_TRUE(WriteWav(Path("short.wav"), std::vector<std::int16_t>(100)));
    ASSERT_TRUE(WriteWav(Path("deep.wav"), std::vector<std::int16_t>(4 * 4096), 11025, 1,
                         SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    std::ofstream(Path("text.wav")) << "not audio at all";
    // Needs good.wav to be written already. The library makes this recording, which serves both as
    // the input of the view tests and as the expected result of the record tests.
    ASSERT_TRUE(RecordWavFile(Path("good.wav"), Path("rec.dat")).ok);
    // 1500 bytes are one record of 1024 and 476 bytes of a second.
    std::ofstream(Path("cut.dat"), std::ios::binary) << std::string(1500, '\0');
    // Opening the stream is enough to create the file, with a length of zero.
    std::ofstream(Path("empty.dat"), std::ios::binary);
    // Taken last, so that the listing holds each input made above. An input added after this line
    // would look like output left by a refused run.
    inputs = FolderEntries(folder.Path());
  }
  std::filesystem::path Path(const std::string& name) const { return folder.Path() / name; }

  TempFolder folder;
  std::vector<std::string> inputs;
};

// One row of the table of refusals. The text in says need only be a part of the message, and an
// empty input connects the standard input to /dev/null.
struct FailingRun {
  std::string name;
  std::vector<std::string> args;
  int exit;
  std::string says;
  std::string input = "";  // the file on the standard input
};
// GoogleTest finds this function by the argument's type and prints the case's name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const FailingRun& c, std::ostream* os) {
  *os << c.name;
}

// Takes the folder and inputs from CliTest and the case from the table, so each row runs as a
// separate test in a fresh folder.
class CliRefuses : public CliTest, public ::testing::WithParamInterface<FailingRun> {};

TEST_P(CliRefuses, WithOneLineOnStderrAndNoOutput) {
  const CliRun run = RunCli(folder.Path(), GetParam().args, GetParam().input);
  EXPECT_EQ(run.exit, GetParam().exit);
  EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
  // Exactly one newline, and that at the very end, means one complete line: no second message and
  // no text after it.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
  // The same listing as before the run means that a refusal leaves no output behind, not even an
  // empty or half-written file.
  EXPECT_EQ(FolderEntries(folder.Path()), inputs);
}

// The status is 2 where the command line alone shows the mistake, such as a wrong extension or a
// value out of range, and 1 where a file or stream has to be tried first. So channel 0 gives 2,
// while channel 3 of a file with two channels gives 1. The last argument turns each row's name
// into the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliRefuses,
    ::testing::Values(
        FailingRun{"RecordMissingInput",
                   {"record", "absent.wav", "out.dat"},
                   1,
                   "cannot read absent.wav: there is no such file"},
        FailingRun{"RecordRateTooLow",
                   {"record", "rate2000.wav", "out.dat"},
                   1,
                   "rate2000.wav holds 1 channel(s) at 2000 samples/s, 16-bit PCM: the station "
                   "reads 2100 to 768000 samples/s"},
        FailingRun{"RecordNotASoundFile",
                   {"record", "text.wav", "out.dat"},
                   1,
                   "cannot read text.wav: it is not a sound file of a format the station reads"},
        FailingRun{"RecordShorterThanABlock",
                   {"record", "short.wav", "out.dat"},
                   1,
                   "short.wav holds no whole block"},
        FailingRun{"RecordIntoPng",
                   {"record", "good.wav", "out.png"},
                   2,
                   "out.png is not a name for the recording written; give it the extension .dat"},
        FailingRun{"HellIntoWav", {"hell", "good.wav", "out.wav"}, 2, "extension .png"},
        FailingRun{
            "ViewIntoDat", {"view", "rec.dat", "out.dat", "--waterfall"}, 2, "extension .png"},
        FailingRun{"SendIntoPng", {"send", "CQ", "cq.png"}, 2, "extension .wav"},
        FailingRun{"IdentIntoDat", {"ident", "G4ABC", "id.dat"}, 2, "extension .wav"},
        FailingRun{"SendIntoMissingFolder", {"send", "CQ", "nowhere/cq.wav"}, 1, "nowhere/cq.wav"},
        FailingRun{
            "IdentIntoMissingFolder", {"ident", "G4ABC", "nowhere/id.wav"}, 1, "nowhere/id.wav"},
        FailingRun{"SwitchGivenAValue",
                   {"ident", "G4ABC", "id.wav", "--ticks=1"},
                   2,
                   "--ticks takes no value"},
        FailingRun{"JoinedValueOutOfRange",
                   {"hell", "good.wav", "out.png", "--sensitivity=0"},
                   2,
                   "--sensitivity must be a whole number from 1 to 100, not '0'"},
        FailingRun{"LevelAboveFullScale",
                   {"send", "CQ", "cq.wav", "--level", "3"},
                   2,
                   "--level needs a level in dB from -120 to 0, not '3'"},
        FailingRun{"NoiseWithoutValue", {"send", "CQ", "cq.wav", "--noise"}, 2, "--noise needs"},
        FailingRun{"JoinedEmptyValue",
                   {"send", "CQ", "cq.wav", "--speed="},
                   2,
                   "--speed must be 1, 2 or 4, not ''"},
        FailingRun{"RecordChannelTheFileLacks",
                   {"record", "stereo.wav", "out.dat", "--channel", "3"},
                   1,
                   "stereo.wav has no channel 3: it holds 2 channel(s)"},
        FailingRun{"RecordIntoMissingFolder",
                   {"record", "good.wav", "nowhere/out.dat"},
                   1,
                   "cannot write nowhere/out.dat"},
        FailingRun{"RecordOneArgument", {"record", "good.wav"}, 2, "expected IN.wav OUT.dat"},
        FailingRun{"HellMissingInput",
                   {"hell", "absent.wav", "out.png"},
                   1,
                   "cannot read absent.wav: there is no such file"},
        FailingRun{"HellChannelZero",
                   {"hell", "stereo.wav", "out.png", "--channel=0"},
                   2,
                   "--channel needs a channel's number from 1, not '0'"},
        FailingRun{"HellShorterThanABlock", {"hell", "short.wav", "out.png"}, 1, "no whole block"},
        FailingRun{"HellIntoMissingFolder",
                   {"hell", "good.wav", "nowhere/out.png"},
                   1,
                   "cannot write nowhere/out.png"},
        FailingRun{"SensitivityZero",
                   {"hell", "good.wav", "out.png", "--sensitivity", "0"},
                   2,
                   "--sensitivity must be a whole number from 1 to 100, not '0'"},
        FailingRun{"SensitivityAboveRange",
                   {"hell", "good.wav", "out.png", "--sensitivity", "101"},
                   2,
                   "not '101'"},
        FailingRun{"SensitivityNotANumber",
                   {"hell", "good.wav", "out.png", "--sensitivity", "10x"},
                   2,
                   "not '10x'"},
        FailingRun{"ThresholdNegative",
                   {"hell", "good.wav", "out.png", "--threshold", "-1"},
                   2,
                   "--threshold must be a whole number from 0 to 100, not '-1'"},
        FailingRun{"ThresholdWithoutValue",
                   {"hell", "good.wav", "out.png", "--threshold"},
                   2,
                   "--threshold needs a value"},
        FailingRun{"UnknownOption", {"hell", "good.wav", "out.png", "--gain", "3"}, 2, "--gain"},
        FailingRun{"DeepWithSensitivity",
                   {"hell", "good.wav", "out.png", "--deep", "--sensitivity", "40"},
                   2,
                   "--sensitivity has no part in --deep"},
        FailingRun{"ThresholdBeforeDeep",
                   {"hell", "good.wav", "out.png", "--threshold", "3", "--deep"},
                   2,
                   "--threshold has no part in --deep"},
        FailingRun{"ViewMissingInput",
                   {"view", "absent.dat", "out.png", "--waterfall"},
                   1,
                   "cannot open absent.dat"},
        FailingRun{"ViewCutShort",
                   {"view", "cut.dat", "out.png", "--waterfall"},
                   1,
                   "1500 bytes is not a whole number of 1024-byte records"},
        FailingRun{"ViewEmpty", {"view", "empty.dat", "out.png", "--band", "2"}, 1, "no records"},
        FailingRun{
            "ViewWithoutPicture", {"view", "rec.dat", "out.png"}, 2, "--waterfall or --band N"},
        FailingRun{"ViewBandBeyond25",
                   {"view", "rec.dat", "out.png", "--band", "26"},
                   2,
                   "--band needs a whole number from 1 to 25, not '26'"},
        FailingRun{"ViewTwoPictures",
                   {"view", "rec.dat", "out.png", "--waterfall", "--band", "3"},
                   2,
                   "give one of --waterfall and --band"},
        // An extension forgotten is as much a slip as a wrong one.
        FailingRun{"SendWithoutExtension",
                   {"send", "CQ", "cq"},
                   2,
                   "cq is not a name for the WAV file written; give it the extension .wav"},
        FailingRun{"IdentWithoutExtension", {"ident", "G4ABC", "id"}, 2, "extension .wav"},
        FailingRun{"RecordWithoutExtension", {"record", "good.wav", "out"}, 2, "extension .dat"},
        FailingRun{"HellWithoutExtension", {"hell", "good.wav", "out"}, 2, "extension .png"},
        FailingRun{
            "ViewWithoutExtension", {"view", "rec.dat", "out", "--waterfall"}, 2, "extension .png"},
        FailingRun{"SendEmptyText", {"send", "", "cq.wav"}, 2, "the text is empty"},
        FailingRun{"SendNothingSendable",
                   {"send", "\t\t", "cq.wav"},
                   2,
                   "the text has no character the station can send: '\\t'"},
        FailingRun{"IdentEmptyCallsign", {"ident", "", "id.wav"}, 2, "the callsign is empty"},
        // After "--" an option's name is only a file name.
        FailingRun{"OptionAfterDoubleDash",
                   {"hell", "--", "--sensitivity", "out.png"},
                   1,
                   "cannot read --sensitivity: there is no such file"},
        FailingRun{"TicksBesideTheStandardOutput",
                   {"ident", "G4ABC", "-", "--ticks"},
                   2,
                   "--ticks prints on the standard output, which the WAV file takes"},
        FailingRun{"LevelWithThreshold",
                   {"level", "good.wav", "--threshold", "40"},
                   2,
                   "--threshold has no part in the level"},
        FailingRun{"LevelWithoutInput", {"level"}, 2, "expected IN.wav"},
        FailingRun{"LevelRateTooLow", {"level", "rate2000.wav"}, 1, "at 2000 samples/s"},
        FailingRun{"StandardInputNotASoundFile",
                   {"record", "-", "out.dat"},
                   1,
                   "cannot read the standard input: it is not a sound file",
                   "text.wav"},
        FailingRun{"StandardInputAtTooLowARate",
                   {"hell", "-", "out.png"},
                   1,
                   "the standard input holds 1 channel(s) at 2000 samples/s",
                   "rate2000.wav"},
        FailingRun{"StandardInputEmpty",
                   {"view", "-", "out.png", "--waterfall"},
                   1,
                   "the standard input"}),
    [](const auto& info) { return info.param.name; });

// The extensible WAV header some recorders write around the same 16-bit mono samples.
TEST_F(CliTest, RecordReadsAnExtensibleHeaderAsAPlainOne) {
  // The same tone, length and seed as good.wav in SetUp, which is why rec.dat can serve as the
  // expected result. Change the two calls together.
  ASSERT_TRUE(WriteWav(Path("ext.wav"), testing::NoisyTone(30 * 4096 + 77, 9), 11025, 1,
                       SF_FORMAT_WAVEX | SF_FORMAT_PCM_16));
  const CliRun run = RunCli(folder.Path(), {"record", "ext.wav", "ext.dat"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(FileText(Path("ext.dat")), FileText(Path("rec.dat")));
}

// "--name=value" gives what "--name value" gives.
TEST_F(CliTest, AJoinedValueMeansTheSameAsASeparateOne) {
  ASSERT_EQ(RunCli(folder.Path(), {"hell", "good.wav", "a.png", "--sensitivity", "40"}).exit, 0);
  ASSERT_EQ(RunCli(folder.Path(), {"hell", "good.wav", "b.png", "--sensitivity=40"}).exit, 0);
  // Equal bytes, not just equal pixels: the spelling of the option must leave no trace in the
  // file.
  EXPECT_EQ(FileText(Path("a.png")), FileText(Path("b.png")));
  ASSERT_EQ(RunCli(folder.Path(), {"send", "E", "a.wav", "--speed", "4"}).exit, 0);
  ASSERT_EQ(RunCli(folder.Path(), {"send", "E", "b.wav", "--speed=4"}).exit, 0);
  EXPECT_EQ(FileText(Path("a.wav")), FileText(Path("b.wav")));
}

// What the font cannot send is named, once each, and the rest still goes out.
TEST_F(CliTest, SendNamesTheCharactersItDrops) {
  // Four characters are dropped but three are named, as the tab occurs twice. The two-byte and the
  // three-byte UTF-8 sequence count as one character each, so the count is of characters and not
  // of bytes. The space between them can be sent and is not counted.
  const CliRun run = RunCli(folder.Path(), {"send", "CQ\tDE\t\xC3\xA9 \xE2\x82\xAC", "cq.wav"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err,
            "tarnwick-cli send: 4 character(s) without a glyph are dropped, as the station drops "
            "them: '\\t', '\xC3\xA9', 'a character outside Latin-1'\n");
  EXPECT_TRUE(std::filesystem::exists(Path("cq.wav")));
}

// A weak signal in noise: the silent blocks at the start hold the noise alone, at the level
// asked for; the same command gives the same file; and hell still finds the text in it.
TEST_F(CliTest, SendWithALevelGivesAWeakToneInRepeatableNoise) {
  // The two runs differ in how the values are joined to their options, so equal files show both
  // that the noise repeats and that negative values are read alike in either form.
  ASSERT_EQ(RunCli(folder.Path(), {"send", "EE", "a.wav", "--level=-40", "--noise=-30"}).exit, 0);
  ASSERT_EQ(RunCli(folder.Path(), {"send", "EE", "b.wav", "--level", "-40", "--noise", "-30"}).exit,
            0);
  ASSERT_EQ(RunCli(folder.Path(), {"send", "EE", "clean.wav"}).exit, 0);
  EXPECT_EQ(FileText(Path("a.wav")), FileText(Path("b.wav")));

  WavReader reader;
  ASSERT_TRUE(reader.Open(Path("a.wav").string())) << reader.Error();
  // The first two blocks, 8192 samples, come before the tone starts, so their power is that of the
  // noise alone.
  std::vector<std::int16_t> lead(2 * 4096);
  ASSERT_EQ(reader.Read(lead.data(), 2 * 4096), 2 * 4096);
  double power = 0.0;
  for (std::int16_t v : lead) power += static_cast<double>(v) * v;
  // The level is relative to a sine at full scale, whose RMS is 32767 divided by the square root
  // of 2; the factor of that root makes such a sine 0 dB. Noise at -30 dB therefore has an RMS of
  // about 733.
  const double rmsDb = 20.0 * std::log10(std::sqrt(power / lead.size()) * std::sqrt(2.0) / 32767.0);
  // The margin of 0.2 dB allows for the scatter in the power of 8192 random samples.
  EXPECT_NEAR(rmsDb, -30.0, 0.2);

  // The tone is still there to be read, in the rows where the clean one stands.
  ASSERT_EQ(RunCli(folder.Path(),
                   {"hell", "a.wav", "weak.png", "--sensitivity", "10", "--threshold", "40"})
                .exit,
            0);
  // The library's picture of the same text without noise serves as a map of where the tone
  // belongs. The last two arguments are the sensitivity and the threshold.
  const WavHellResult clean = RenderHellOfWav(Path("clean.wav"), 1, 95);
  ASSERT_TRUE(clean.picture);
  QImage weak;
  ASSERT_TRUE(weak.load(QString::fromStdString(Path("weak.png").string()), "PNG"));
  // Counts pixels that are marked in the clean picture and darker than middle grey in the noisy
  // one. Dark noise elsewhere adds nothing. The loops take their bounds from the noisy picture and
  // use them on both, which relies on the two transmissions having the same length.
  int shared = 0;
  for (int y = 0; y < weak.height(); ++y) {
    for (int x = 0; x < weak.width(); ++x) {
      if (clean.picture->Pixel(x, y) != kWhite && qGray(weak.pixel(x, y)) < 128) ++shared;
    }
  }
  EXPECT_GT(shared, 20);
}

// The deep view of the whole file: 80 cells of 14 rows, a column per 14 blocks, the pixels the
// view paints.
TEST_F(CliTest, HellDeepPaintsTheDeepViewOfTheFile) {
  const CliRun run = RunCli(folder.Path(), {"hell", "good.wav", "deep.png", "--deep"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  QImage deep;
  ASSERT_TRUE(deep.load(QString::fromStdString(Path("deep.png").string()), "PNG"));
  // 30 blocks at 14 to a column fill two columns and begin a third, so the width is rounded up.
  ASSERT_EQ(deep.width(), 3);  // 30 whole blocks
  ASSERT_EQ(deep.height(), 1120);
  const WavHellResult view = RenderDeepHellOfWav(Path("good.wav"));
  ASSERT_TRUE(view.picture) << view.error;
  for (int y = 0; y < deep.height(); ++y) {
    for (int x = 0; x < deep.width(); ++x) {
      const Rgb p = view.picture->Pixel(x, y);
      // qRgb gives full opacity, so the comparison covers the alpha as well as the three colours.
      ASSERT_EQ(deep.pixel(x, y), qRgb(p.red, p.green, p.blue)) << x << "," << y;
    }
  }
}

// "-" is the standard output, and the standard input where a command reads a file, as in sox;
// "/dev/stdout" is the same stream by its name. Through a pipe each command gives the very file
// it writes under a name, and a WAV's header holds its sizes, which a pipe cannot go back to.
TEST_F(CliTest, TheStandardStreamsCarryTheWholeFiles) {
  // Each row does one job twice, through the standard streams and with named files. The hell row
  // redirects its output straight into a file, where the others write into a pipe. The view row
  // puts both dashes after the "--", where they still mean the streams.
  const struct {
    std::string piped;               // the command line with its streams
    std::vector<std::string> named;  // the same job written to a file
    std::string pipedFile;
    std::string namedFile;
  } cases[] = {
      {"CLI send 'CQ E' - | cat >p.wav", {"send", "CQ E", "n.wav"}, "p.wav", "n.wav"},
      {"CLI send 'CQ E' /dev/stdout | cat >p.wav", {"send", "CQ E", "n.wav"}, "p.wav", "n.wav"},
      {"CLI ident G4ABC - | cat >p.wav", {"ident", "G4ABC", "n.wav"}, "p.wav", "n.wav"},
      {"cat good.wav | CLI record - - | cat >p.dat",
       {"record", "good.wav", "n.dat"},
       "p.dat",
       "n.dat"},
      {"cat good.wav | CLI hell - - --threshold 3 >p.png",
       {"hell", "good.wav", "n.png", "--threshold", "3"},
       "p.png",
       "n.png"},
      {"cat rec.dat | CLI view --band 13 -- - - | cat >p.png",
       {"view", "rec.dat", "n.png", "--band", "13"},
       "p.png",
       "n.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.piped);
    const CliRun piped = RunShell(folder.Path(), c.piped);
    // Where cat ends the pipeline this is cat's status. The empty error stream and the comparison
    // of the bytes are then what vouch for the command itself.
    ASSERT_EQ(piped.exit, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    ASSERT_EQ(RunCli(folder.Path(), c.named).exit, 0);
    const std::string bytes = FileText(Path(c.pipedFile));
    // Compared inside EXPECT_TRUE so that a mismatch reports a size and does not print whole
    // binary files.
    EXPECT_TRUE(bytes == FileText(Path(c.namedFile))) << bytes.size() << " bytes through the pipe";
    if (c.pipedFile.ends_with(".wav")) {
      // Makes sure there is a full 44-byte header with samples after it before the size fields at
      // offsets 4 and 40 are read.
      ASSERT_GT(bytes.size(), 44u);
      const auto sizeAt = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        // The fields are little-endian, so the loop starts at the highest byte: 2C 01 00 00 gives
        // 0x012C, which is 300. The cast to unsigned char keeps bytes of 0x80 and above from being
        // extended with their sign.
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
      };
      // The RIFF size leaves out the first 8 bytes of the file, and the data size the whole
      // 44-byte header.
      EXPECT_EQ(sizeAt(4), bytes.size() - 8) << "RIFF size";
      EXPECT_EQ(sizeAt(40), bytes.size() - 44) << "data size";
    }
    // The next rows use the same names again; a file left over from this one could hide that a
    // command wrote nothing.
    std::filesystem::remove(Path(c.pipedFile));
    std::filesystem::remove(Path(c.namedFile));
  }
  // The text "--" itself, after the "--" that ends the options.
  ASSERT_EQ(RunCli(folder.Path(), {"send", "--", "--", "dashes.wav"}).exit, 0);
  EXPECT_TRUE(std::filesystem::exists(Path("dashes.wav")));
}

// Audio piped from a program that did not know its length (sox with a generated signal, a
// recorder) marks the sizes as unknown: it is read to its end, as the same audio in a file.
TEST_F(CliTest, AStreamOfUnknownLengthIsReadToItsEnd) {
  const std::string whole = FileText(Path("good.wav"));
  // The sizes are patched at fixed offsets below, which is only right if the data chunk starts at
  // byte 36 and its size stands at byte 40.
  ASSERT_EQ(whole.substr(36, 4), "data") << "a plain 44-byte header";
  // As little-endian numbers the marks are 0xFFFFFFFF and 0x7FFFF000. The length of 4 must be
  // given, since the second mark begins with a zero byte, which would otherwise end the string at
  // once.
  for (const std::string& mark :
       {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\x00\xF0\xFF\x7F", 4)}) {
    std::string streamed = whole;
    streamed.replace(4, 4, mark);   // RIFF size
    streamed.replace(40, 4, mark);  // data size
    std::ofstream(Path("streamed.wav"), std::ios::binary) << streamed;
    // The command comes last in the pipeline, so the status checked next is its own. The pipe from
    // cat offers no file length to fall back on.
    const CliRun run = RunShell(folder.Path(), "cat streamed.wav | CLI record - streamed.dat");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(FileText(Path("streamed.dat")), FileText(Path("rec.dat")));
  }
}

// Help that was asked for is a success: the usage goes to the standard output, and nothing to the
// error stream.
TEST_F(CliTest, EachCommandExplainsItself) {
  for (const std::string command : {"record", "hell", "view", "level"}) {
    const CliRun run = RunCli(folder.Path(), {command, "--help"});
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(run.out.find("usage: tarnwick-cli " + command), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty());
  }
}

TEST_F(CliTest, RecordWritesTheSameFileAsTheLibrary) {
  const CliRun run = RunCli(folder.Path(), {"record", "good.wav", "out.dat"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_TRUE(run.err.empty());
  ASSERT_TRUE(RecordWavFile(Path("good.wav"), Path("reference.dat")).ok);
  // One record of 1024 bytes for each of the 30 whole blocks, 30720 bytes in all; the 77 samples
  // left over add nothing.
  EXPECT_EQ(std::filesystem::file_size(Path("out.dat")), 30u * 1024u);
  EXPECT_EQ(FileText(Path("out.dat")), FileText(Path("reference.dat")));
}

TEST_F(CliTest, HellWritesThePictureOfTheLibraryAsPng) {
  const CliRun run = RunCli(
      folder.Path(), {"hell", "good.wav", "out.png", "--sensitivity", "40", "--threshold", "3"});
  ASSERT_EQ(run.exit, 0) << run.err;
  const WavHellResult render = RenderHellOfWav(Path("good.wav"), 40, 3);
  ASSERT_TRUE(render.picture);

  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(Path("out.png").string()), "PNG"));
  // The picture is only as wide as the audio needs: the 30 blocks reach into a third column.
  ASSERT_EQ(image.width(), 3);
  ASSERT_EQ(image.height(), 280);
  int marked = 0;
  for (int y = 0; y < 280; ++y) {
    for (int x = 0; x < 3; ++x) {
      const Rgb want = render.picture->Pixel(x, y);
      const QRgb got = image.pixel(x, y);
      ASSERT_EQ(qRed(got), want.red) << x << "," << y;
      ASSERT_EQ(qGreen(got), want.green) << x << "," << y;
      ASSERT_EQ(qBlue(got), want.blue) << x << "," << y;
      if (want != kWhite) ++marked;
    }
  }
  // Without this, two entirely white pictures would pass the comparison.
  EXPECT_GT(marked, 0);
}

// The station reads a recording of any format and rate itself: the Hell picture of a text in a
// 48 kHz stereo float WAV, as a recorder or an SDR program makes it, is the picture of the same
// audio converted by sox as operators converted it before, within one grey level (the two
// resamplers and sox's dither) on 99 % of the pixels.
TEST_F(CliTest, HellOfA48kStereoFloatRecordingIsTheHellOfItsSoxConversion) {
  // The text is empty when sox is there. In CI its absence is a failure, so that the comparison
  // cannot drop out unnoticed; on any other machine the test is skipped.
  if (const std::string why = testing::SoxMissing(); !why.empty()) {
    if (testing::InCi()) FAIL() << why << "; CI installs it with scripts/install-deps.sh";
    GTEST_SKIP() << why;
  }
  ASSERT_EQ(
      RunCli(folder.Path(), {"send", "CQ", "cq.wav", "--level", "-20", "--noise", "-30"}).exit, 0);
  // One 16-bit file is the source of both sides. The command reads this 48 kHz float copy
  // directly, while the copy converted back by sox goes in as the reference.
  const CliRun made =
      RunShell(folder.Path(), "sox cq.wav -r 48000 -c 2 -e floating-point -b 32 cq48k.wav");
  ASSERT_EQ(made.exit, 0) << made.err;
  ASSERT_TRUE(testing::SoxToStationFormat(Path("cq48k.wav"), Path("cq11k.wav")));
  // The first pass gives no option and the second gives --deep. Sensitivity and threshold stay at
  // their defaults in both, as --deep refuses them.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--deep"}}) {
    SCOPED_TRACE(extra.empty() ? "the channels" : "the deep view");
    std::vector<std::string> ours = {"hell", "cq48k.wav", "ours.png"};
    std::vector<std::string> sox = {"hell", "cq11k.wav", "sox.png"};
    ours.insert(ours.end(), extra.begin(), extra.end());
    sox.insert(sox.end(), extra.begin(), extra.end());
    const CliRun run = RunCli(folder.Path(), ours);
    ASSERT_EQ(run.exit, 0) << run.err;
    ASSERT_EQ(RunCli(folder.Path(), sox).exit, 0);
    QImage a;
    QImage b;
    ASSERT_TRUE(a.load(QString::fromStdString(Path("ours.png").string()), "PNG"));
    ASSERT_TRUE(b.load(QString::fromStdString(Path("sox.png").string()), "PNG"));
    // Must hold before the loops, which use the size of the first picture to read both.
    ASSERT_EQ(a.size(), b.size());
    int within = 0;
    int inked = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) <= 1) ++within;
        if (qGray(b.pixel(x, y)) < 128) ++inked;
      }
    }
    const int pixels = a.width() * a.height();
    // Multiplying before dividing keeps the integer arithmetic exact enough: a picture of 3 by 280
    // has 840 pixels, the bound is 831, and so at most 9 may differ by more than one grey level.
    EXPECT_GE(within, pixels * 99 / 100) << within << " of " << pixels << " pixels";
    // Requires dark pixels in the reference, since two nearly blank pictures would also agree.
    EXPECT_GT(inked, 100) << "the text shows";
  }
}

// `level` says of a recording what the station's lamp says of its input: the noise `send
// --noise` made, the word on it for the Sensitivity given, and the loudest sample.
TEST_F(CliTest, LevelSaysWhatTheLampSaysOfTheInput) {
  // The two rows at -45 use the same noise and differ only in the sensitivity, which turns the
  // verdict from too low to good. The field advice says whether a further line of output is
  // expected.
  const struct {
    const char* noise;
    std::vector<std::string> options;
    std::string first;
    bool advice;
  } cases[] = {
      {"-30", {}, "Noise -30 dBFS: good", false},
      {"-45", {}, "Noise -45 dBFS: too low for weak signals", true},
      {"-45", {"--sensitivity", "30"}, "Noise -45 dBFS: good", false},
      {"-12", {}, "Noise -12 dBFS: too high, peaks clip", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.noise) + (c.options.empty() ? "" : " at Sensitivity 30"));
    // The tone at -60 lies 15 dB below even the quietest noise here and adds only about 3 % to its
    // power, so the level read is that of the noise.
    ASSERT_EQ(
        RunCli(folder.Path(), {"send", "E", "noise.wav", "--level", "-60", "--noise", c.noise})
            .exit,
        0);
    std::vector<std::string> args = {"level", "noise.wav"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(folder.Path(), args);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.first) << run.out;
    // Two lines for a good level, and a third where the level is too low or too high.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), c.advice ? 3 : 2) << run.out;
    // The transmission of "E" at the default speed is 103 blocks long. None of them counts as
    // overloaded, even with the noise at -12.
    EXPECT_NE(run.out.find("0 of 103 blocks reach the overload limit"), std::string::npos)
        << run.out;
  }
}

// record then view: the picture the recording view shows of the same file, for either kind.
TEST_F(CliTest, ViewWritesTheRecordingViewsPictureAsPng) {
  // Pairs the options of the command with the arguments of the library call that should give the
  // same picture. The waterfall's command line names no band, and 13 only fills the parameter of
  // the call.
  struct Case {
    std::vector<std::string> picture;
    RecordingPicture kind;
    int band;
  };
  const Case cases[] = {{{"--waterfall"}, RecordingPicture::Waterfall, 13},
                        {{"--band", "13"}, RecordingPicture::BandHell, 13},
                        {{"--band", "1"}, RecordingPicture::BandHell, 1}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"view", "rec.dat", "out.png", "--sensitivity", "40"};
    args.insert(args.end(), c.picture.begin(), c.picture.end());
    const CliRun run = RunCli(folder.Path(), args);
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(run.err.empty());
    // The 40 repeats the --sensitivity given above. The final 0 stands for a setting that the
    // command line leaves at its default, so the two must agree.
    const OfflineViewResult render = RenderRecordingView(Path("rec.dat"), c.kind, c.band, 40, 0);
    ASSERT_TRUE(render.picture) << render.error;

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(Path("out.png").string()), "PNG"));
    // The view has a fixed width of 521 columns however short the recording; the hell command's
    // picture of the same 30 blocks is only 3 wide.
    ASSERT_EQ(image.width(), 521);
    ASSERT_EQ(image.height(), 280);
    int marked = 0;
    for (int y = 0; y < 280; ++y) {
      for (int x = 0; x < 521; ++x) {
        const Rgb want = render.picture->Pixel(x, y);
        ASSERT_EQ(image.pixel(x, y), qRgb(want.red, want.green, want.blue)) << x << "," << y;
        // Counted over the library's picture, which the line before has just found equal to the
        // PNG, so the check after the loops speaks for both.
        if (want != kWhite) ++marked;
        // 30 records: the pictures reach no further than their third column.
        if (x >= 3) {
          // Columns are numbered from 0, so the third is x = 2 and everything from x = 3 on has to
          // stay white.
          ASSERT_EQ(want, kWhite) << x << "," << y;
        }
      }
    }
    EXPECT_GT(marked, 0);
  }
}

}  // namespace
}  // namespace tarnwick
