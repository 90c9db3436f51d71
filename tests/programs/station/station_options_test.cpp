// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/station_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/wav/block_pacer.h"

namespace tarnwick::app {
namespace {

ParsedOptions Parse(std::vector<const char*> args) {
  return ParseStationOptions(static_cast<int>(args.size()), args.data());
}

TEST(StationOptions, ReadsEveryOption) {
  const ParsedOptions p = Parse({"--capture-wav", "in.wav", "--pace", "8", "--playback-wav",
                                 "out.wav", "--folder", "/srv/hell", "--channel", "2"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.sound.captureWav, "in.wav");
  EXPECT_EQ(p.options.sound.captureChannel, 2);
  EXPECT_EQ(p.options.sound.pace, 8.0);
  EXPECT_EQ(p.options.sound.playbackWav, "out.wav");
  EXPECT_EQ(p.options.folder, "/srv/hell");
  EXPECT_FALSE(p.options.help);
  EXPECT_FALSE(p.options.listDevices);
  const ParsedOptions cards = Parse({"--input-device", "2", "--output-device", "USB Audio"});
  ASSERT_EQ(cards.error, "");
  EXPECT_EQ(cards.options.sound.inputDevice, "2");
  EXPECT_EQ(cards.options.sound.outputDevice, "USB Audio");
}

TEST(StationOptions, ReadsTheStationWithNoWindowAndARecordingFromTheStart) {
  const ParsedOptions p = Parse({"--headless", "--record", "--folder", "/var/lib/tarnwick/a"});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.options.headless);
  EXPECT_TRUE(p.options.record);
  const ParsedOptions plain = Parse({});
  EXPECT_FALSE(plain.options.headless);
  EXPECT_FALSE(plain.options.record);
}

// An SDR's raw samples on the standard input, at its own rate; a pace only where one is given.
TEST(StationOptions, ReadsARawCaptureStream) {
  const ParsedOptions p = Parse({"--capture-raw", "-", "--capture-rate=48000"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.sound.captureRaw, "-");
  EXPECT_EQ(p.options.sound.captureRate, 48000);
  EXPECT_FALSE(p.options.sound.paceGiven);
  const ParsedOptions file = Parse({"--capture-raw", "band.raw", "--pace", "max"});
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(file.options.sound.captureRate, kSampleRate);
  EXPECT_TRUE(file.options.sound.paceGiven);
}

// The PTT for one run, as the station names it; the settings file is not written.
TEST(StationOptions, ReadsThePttForThisRun) {
  const struct {
    const char* ptt;
    const char* name;
  } cases[] = {
      {"none", "NONE"},
      {"serial:USB0", "USB0"},
      {"serial:/dev/serial/by-id/usb-FTDI-port0", "/dev/serial/by-id/usb-FTDI-port0"},
      {"rigctld:localhost:4532", "rigctld:localhost:4532"},
      {"hamlib:3073:/dev/ttyUSB0:19200", "hamlib:3073:/dev/ttyUSB0:19200"},
      {"cm108:/dev/hidraw0", "cm108:/dev/hidraw0"},
  };
  for (const auto& c : cases) {
    const ParsedOptions p = Parse({"--ptt", c.ptt});
    ASSERT_EQ(p.error, "") << c.ptt;
    EXPECT_EQ(p.options.ptt, c.name);
  }
  EXPECT_FALSE(Parse({}).options.ptt);
  const ParsedOptions wrong = Parse({"--ptt", "rigctld:localhost"});
  EXPECT_EQ(wrong.error.rfind("--ptt 'rigctld:localhost': write rigctld:HOST:PORT", 0), 0u)
      << wrong.error;
}

// The callsign for one run: one word of at most 14 characters, as the Set-Up panel takes it.
TEST(StationOptions, ReadsTheCallsignForThisRun) {
  EXPECT_EQ(Parse({"--callsign", "G4ABC/P"}).options.callsign, "G4ABC/P");
  EXPECT_EQ(Parse({"--callsign=  G4ABC "}).options.callsign, "G4ABC");
  // In capitals, as the panel types them: the font's small letters are other glyphs, and a
  // "nocall" must not pass for a callsign set up.
  EXPECT_EQ(Parse({"--callsign", "g4abc/p"}).options.callsign, "G4ABC/P");
  EXPECT_EQ(Parse({"--callsign", "nocall"}).options.callsign, "NOCALL");
  EXPECT_FALSE(Parse({}).options.callsign);
  for (const char* wrong : {"G4ABC P", "ABCDEFGHIJKLMNO", " "}) {
    const ParsedOptions p = Parse({"--callsign", wrong});
    EXPECT_EQ(p.error.rfind("--callsign needs one word of at most 14 characters", 0), 0u)
        << wrong << ": " << p.error;
  }
}

// "--name=value" is the same option as "--name value"; the value may itself hold "=".
TEST(StationOptions, ReadsAValueJoinedByAnEqualsSign) {
  const ParsedOptions p = Parse({"--capture-wav=in.wav", "--pace=max", "--scale=1.5",
                                 "--folder=/srv/a=b", "--grab=pics", "--grab-every=2"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.sound.captureWav, "in.wav");
  EXPECT_EQ(p.options.sound.pace, kMaxPace);
  EXPECT_EQ(p.options.scale, 1.5);
  EXPECT_EQ(p.options.folder, "/srv/a=b");
  EXPECT_EQ(p.options.grabFolder, "pics");
  EXPECT_EQ(p.options.grabEveryMinutes, 2.0);
}

TEST(StationOptions, WithoutArgumentsTheStationUsesTheSoundCardHere) {
  const ParsedOptions p = Parse({});
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.options.folder, "");
  EXPECT_EQ(p.options.sound.pace, 1.0);
  EXPECT_TRUE(p.options.sound.captureWav.empty());
  EXPECT_TRUE(Parse({"--help"}).options.help);
  EXPECT_TRUE(Parse({"--list-devices"}).options.listDevices);
  EXPECT_EQ(Parse({"--pace", "0.5"}).options.sound.pace, 0.5);
  EXPECT_EQ(Parse({"--pace", "max"}).options.sound.pace, kMaxPace);
  EXPECT_FALSE(Parse({}).options.scale) << "the window fits the screen unless told";
  EXPECT_EQ(Parse({"--scale", "1.5"}).options.scale, 1.5);
  EXPECT_EQ(Parse({"--grab", "/srv/pics"}).options.grabEveryMinutes, 10.0);
  const ParsedOptions grab = Parse({"--grab-every", "2.5", "--grab", "/srv/pics"});
  EXPECT_EQ(grab.error, "");
  EXPECT_EQ(grab.options.grabFolder, "/srv/pics");
  EXPECT_EQ(grab.options.grabEveryMinutes, 2.5);
  EXPECT_EQ(grab.options.grabKeepDays, 0.0) << "every grab kept unless told";
  EXPECT_FALSE(grab.options.serve) << "no page unless asked for";
  EXPECT_EQ(Parse({"--grab", "p", "--grab-keep=1.5"}).options.grabKeepDays, 1.5);
  EXPECT_FALSE(grab.options.grabQrss) << "the deep view's lines unless told";
  EXPECT_TRUE(Parse({"--grab", "p", "--grab-qrss"}).options.grabQrss);
  EXPECT_TRUE(Parse({"--grab-qrss", "--serve", "8073"}).options.grabQrss);

  // The page is for this machine unless an address is given.
  const ParsedOptions local = Parse({"--serve", "8073"});
  ASSERT_EQ(local.error, "");
  ASSERT_TRUE(local.options.serve);
  EXPECT_EQ(local.options.serve->host, "127.0.0.1");
  EXPECT_EQ(local.options.serve->port, 8073);
  const ParsedOptions everywhere = Parse({"--serve=0.0.0.0:80", "--grab-every", "5"});
  ASSERT_EQ(everywhere.error, "") << "the pictures are made for the page alone too";
  EXPECT_EQ(everywhere.options.serve->host, "0.0.0.0");
}

// What goes out after each grab: an upload to a server's folder, the time-named pictures too
// when asked, and a command split into its words.
TEST(StationOptions, TakesTheUploadAndTheCommandAfterEachGrab) {
  const ParsedOptions p =
      Parse({"--grab", "pics", "--grab-upload", "sftp://pi@grabs.example.org/~/qrss/",
             "--grab-upload-all", "--grab-command", "rsync -a 'my key' --"});
  ASSERT_EQ(p.error, "");
  ASSERT_TRUE(p.options.grabUpload);
  EXPECT_EQ(p.options.grabUpload->kind, UploadTarget::Kind::Sftp);
  EXPECT_EQ(p.options.grabUpload->folderPath, "qrss/");
  EXPECT_TRUE(p.options.grabUploadAll);
  EXPECT_EQ(p.options.grabCommand, (std::vector<std::string>{"rsync", "-a", "my key", "--"}));
  const ParsedOptions plain = Parse({"--grab", "pics"});
  EXPECT_FALSE(plain.options.grabUpload);
  EXPECT_FALSE(plain.options.grabUploadAll);
  EXPECT_TRUE(plain.options.grabCommand.empty());

  const struct {
    std::vector<const char*> args;
    const char* error;
  } refused[] = {
      {{"--grab-upload", "ftp://h/"}, "--grab-upload needs --grab DIR"},
      {{"--grab-command", "true"}, "--grab-command needs --grab DIR"},
      {{"--grab", "p", "--grab-upload-all"}, "--grab-upload-all needs --grab-upload URL"},
      {{"--grab-upload-all=yes"}, "--grab-upload-all takes no value"},
      {{"--grab", "p", "--grab-command", "rsync 'a"}, "--grab-command: a ' that is not closed"},
  };
  for (const auto& k : refused) EXPECT_EQ(Parse(k.args).error, k.error) << k.args[0];
  // A password in the address is refused before anything is started, and never repeated.
  const ParsedOptions password =
      Parse({"--grab", "p", "--grab-upload", "ftp://me:hunter2@ftp.example.org/"});
  EXPECT_EQ(password.error.rfind("--grab-upload: no password in the address", 0), 0u)
      << password.error;
  EXPECT_EQ(password.error.find("hunter2"), std::string::npos);
}

// "--" ends the options, as for every program of the shell: what stands before it still counts.
TEST(StationOptions, ADoubleDashEndsTheOptions) {
  const ParsedOptions p = Parse({"--scale", "2", "--"});
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.options.scale, 2.0);
}

TEST(StationOptions, TheDesktopFolderFollowsXdgDataHome) {
  const struct {
    const char* xdg;
    const char* home;
    std::filesystem::path folder;
  } cases[] = {
      {"/home/op/.data", "/home/op", "/home/op/.data/tarnwick"},
      {nullptr, "/home/op", "/home/op/.local/share/tarnwick"},
      {"", "/home/op", "/home/op/.local/share/tarnwick"},
      {"relative/data", "/home/op", "/home/op/.local/share/tarnwick"},
      {nullptr, nullptr, ""},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(DesktopFolder(k.xdg, k.home), k.folder) << (k.xdg ? k.xdg : "(unset)");
  }
  EXPECT_TRUE(Parse({"--desktop"}).options.desktop);
  EXPECT_TRUE(Parse({"--version"}).options.version);
}

TEST(StationOptions, RefusesWhatItCannotUse) {
  const struct {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"capture.wav"}, "unknown option 'capture.wav'"},
      {{"--capture-wav"}, "--capture-wav needs a value"},
      {{"--folder", ""}, "--folder needs a value"},
      {{"--pace", "fast"}, "--pace needs a number above 0 or max, not 'fast'"},
      {{"--pace", "0"}, "--pace needs a number above 0 or max, not '0'"},
      {{"--pace", "-2"}, "--pace needs a number above 0 or max, not '-2'"},
      {{"--pace", "nan"}, "--pace needs a number above 0 or max, not 'nan'"},
      {{"--pace", "inf"}, "--pace needs a number above 0 or max, not 'inf'"},
      {{"--scale", "0.2"}, "--scale needs a number from 0.5 to 8, not '0.2'"},
      {{"--scale", "max"}, "--scale needs a number from 0.5 to 8, not 'max'"},
      {{"--grab", "pics", "--grab-every", "0"},
       "--grab-every needs a number of minutes above 0, not '0'"},
      {{"--grab-every", "5"}, "--grab-every needs --grab DIR or --serve"},
      {{"--grab-keep", "7"}, "--grab-keep needs --grab DIR"},
      {{"--grab-qrss"}, "--grab-qrss needs --grab DIR or --serve"},
      {{"--grab", "p", "--grab-qrss=yes"}, "--grab-qrss takes no value"},
      {{"--grab", "pics", "--grab-keep", "0"},
       "--grab-keep needs a number of days above 0, not '0'"},
      {{"--serve", "http"}, "--serve needs [ADDRESS:]PORT with a port from 0 to 65535, not 'http'"},
      {{"--serve", "www.example.org:80"},
       "--serve: 'www.example.org' is not an address of this machine (give it in figures, e.g. "
       "192.168.1.5, or [::1] for IPv6)"},
      {{"--serve"}, "--serve needs a value"},
      {{"--pace", "4x"}, "--pace needs a number above 0 or max, not '4x'"},
      {{"--pace="}, "--pace needs a value"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--desktop=1"}, "--desktop takes no value"},
      {{"--headless", "--scale", "2"}, "--scale needs the window: not with --headless"},
      {{"--record=yes"}, "--record takes no value"},
      {{"--capture-wav", "in.wav", "--input-device", "2"},
       "--input-device and --capture-wav both name where the audio comes from; give one"},
      {{"--output-device=hw:1", "--playback-wav=out.wav"},
       "--output-device and --playback-wav both name where the audio goes; give one"},
      {{"--playback-wav", "sent.png"},
       "sent.png is not a name for the WAV file written; give it the extension .wav"},
      {{"--playback-wav", "sent"},
       "sent is not a name for the WAV file written; give it the extension .wav"},
      {{"--playback-wav", "-"},
       "--playback-wav needs a file: the station's audio cannot go to the standard output"},
      {{"--channel", "1"},
       "--channel needs --capture-wav FILE: it chooses a channel of the recording"},
      {{"--capture-wav", "in.wav", "--channel", "0"},
       "--channel needs a channel's number from 1, not '0'"},
      {{"--capture-wav", "in.wav", "--channel=1.5"},
       "--channel needs a channel's number from 1, not '1.5'"},
      {{"--capture-rate", "48000"},
       "--capture-rate needs --capture-raw: a recording's header tells its own rate"},
      {{"--capture-raw", "-", "--capture-rate", "1000"},
       "--capture-rate needs a whole number of samples a second from 2100 to 768000, not '1000'"},
      {{"--capture-raw", "-", "--capture-rate", "44.1k"},
       "--capture-rate needs a whole number of samples a second from 2100 to 768000, not "
       "'44.1k'"},
      {{"--capture-raw", "-", "--capture-wav", "in.wav"},
       "--capture-raw and --capture-wav both name where the audio comes from; give one"},
      {{"--capture-raw", "-", "--input-device", "2"},
       "--input-device and --capture-raw both name where the audio comes from; give one"},
      {{"--capture-raw", "-", "--channel", "1"},
       "--channel needs --capture-wav FILE: it chooses a channel of the recording"},
      {{"--", "--scale=2"}, "unexpected argument '--scale=2'"},
      {{"--folder", "a", "--", "b"}, "unexpected argument 'b'"},
  };
  for (const auto& k : cases) EXPECT_EQ(Parse(k.args).error, k.error) << k.args[0];
}

}  // namespace
}  // namespace tarnwick::app
