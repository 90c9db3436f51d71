// SPDX-License-Identifier: GPL-3.0-or-later
// The PTT choice as the operator writes it (--ptt, the settings file), the station's name for
// it, and the word QUAMBIX.INI keeps for it.
#include "keying/ptt_choice.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Takes each PTT text through the whole chain of conversions: ParsePttChoice makes a choice of it,
// PttNameOf turns the choice into a name, PttKindOf and ConfigurationPortWordOf work from that
// name alone, and PttTextOf leads back to a text that must parse to the same name. The other tests
// look at the parsed details, at refusals and their messages, and at port words that reach the
// name functions without going through the parser.
TEST(PttChoiceTest, EachKindIsReadAndNamedAsTheStationUsesIt) {
  const struct {
    const char* text;
    PttKind kind;
    const char* name;  // the station's name for it
    const char* word;  // what QUAMBIX.INI keeps
  } cases[] = {
      {"none", PttKind::None, "NONE", "NONE"},
      {"serial:COM1", PttKind::Serial, "COM1", "COM1"},
      {"serial:USB0", PttKind::Serial, "USB0", "USB0"},
      {"serial:/dev/ttyUSB0", PttKind::Serial, "/dev/ttyUSB0", "NONE"},
      {"serial:/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0", PttKind::Serial,
       "/dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0", "NONE"},
      {"rigctld:localhost:4532", PttKind::Rigctld, "rigctld:localhost:4532", "NONE"},
      {"rigctld:::1:4532", PttKind::Rigctld, "rigctld:::1:4532", "NONE"},
      {"hamlib:3073:/dev/ttyUSB0", PttKind::HamlibRig, "hamlib:3073:/dev/ttyUSB0", "NONE"},
      {"hamlib:3073:/dev/ttyUSB0:19200", PttKind::HamlibRig, "hamlib:3073:/dev/ttyUSB0:19200",
       "NONE"},
      {"cm108:/dev/hidraw0", PttKind::Cm108, "cm108:/dev/hidraw0", "NONE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PttChoice choice;
    std::string error;
    ASSERT_TRUE(ParsePttChoice(c.text, choice, error)) << error;
    EXPECT_EQ(choice.kind, c.kind);
    const std::string name = PttNameOf(choice);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(PttKindOf(name), c.kind);
    // Short port words such as COM1 survive here; a device path becomes NONE although its kind is
    // Serial too, and so do the rigctld, hamlib and cm108 names.
    EXPECT_EQ(ConfigurationPortWordOf(name), c.word);
    // Written back as the operator wrote it, and read again the same.
    PttChoice again;
    ASSERT_TRUE(ParsePttChoice(PttTextOf(name), again, error)) << error;
    EXPECT_EQ(PttNameOf(again), name);
  }
}

TEST(PttChoiceTest, TheDetailsOfEachKindAreKept) {
  PttChoice c;
  std::string error;
  ASSERT_TRUE(ParsePttChoice("rigctld:shack-pi:4533", c, error));
  EXPECT_EQ(c.host, "shack-pi");
  EXPECT_EQ(c.port, 4533);
  // The same object still holds the rigctld choice, so this also shows that a used choice can be
  // parsed into again.
  ASSERT_TRUE(ParsePttChoice("hamlib:1035:/dev/ttyACM0:38400", c, error));
  EXPECT_EQ(c.model, 1035);
  EXPECT_EQ(c.device, "/dev/ttyACM0");
  EXPECT_EQ(c.baud, 38400);
}

// The port cases 0 and 65536 lie just outside 1 to 65535, and 45x must not pass as 45.
TEST(PttChoiceTest, WhatIsNoPttIsRefusedSayingWhatToWrite) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "not a PTT this station knows"},
      {"rts", "not a PTT this station knows"},
      {"serial:", "name the device"},
      {"cm108:", "name the device"},
      {"rigctld:localhost", "rigctld:HOST:PORT"},
      {"rigctld::4532", "rigctld:HOST:PORT"},
      {"rigctld:localhost:0", "rigctld:HOST:PORT"},
      {"rigctld:localhost:65536", "rigctld:HOST:PORT"},
      {"rigctld:localhost:45x", "rigctld:HOST:PORT"},
      {"hamlib:3073", "hamlib:MODEL:DEVICE[:BAUD]"},
      {"hamlib:IC7300:/dev/ttyUSB0", "hamlib:MODEL:DEVICE[:BAUD]"},
      {"hamlib:3073:/dev/ttyUSB0:fast", "hamlib:MODEL:DEVICE[:BAUD]"},
      {"hamlib:3073::19200", "hamlib:MODEL:DEVICE[:BAUD]"},
      {"serial:/dev/tty USB0", "no spaces"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PttChoice choice;
    std::string error;
    EXPECT_FALSE(ParsePttChoice(c.text, choice, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // message begin with the option's name.
    EXPECT_EQ(error.rfind("--ptt '", 0), 0u) << error;
  }
}

// Any other word QUAMBIX.INI was given is a serial port word, and is kept as it is.
TEST(PttChoiceTest, APortWordOfTheConfigurationStaysAsItIs) {
  // An unknown word such as LPT1 counts as Serial as well; the empty word is checked for its kind
  // alone.
  for (const char* word : {"COM1", "COM4", "ACM3", "COM10", "LPT1", ""}) {
    EXPECT_EQ(PttKindOf(word), PttKind::Serial) << word;
    if (*word != '\0') {
      EXPECT_EQ(ConfigurationPortWordOf(word), word);
    }
  }
}

}  // namespace
}  // namespace tarnwick
