// SPDX-License-Identifier: GPL-3.0-or-later
// The PTT as the operator fills it in field by field: what is refused, with which words, and
// that what is taken reads back the same from the settings file.
#include "keying/ptt_fields.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using K = PttKind;

// Drives PttChoiceOfFields with the operator's fields as plain strings, given in the order kind,
// device, host, port, model, baud; fields left off the end are empty. Refused input must name the
// field at fault and leave the caller's choice as it was. Accepted input is followed through name,
// settings text, parser and PttFieldsOf back to fields, and the name must be the same at each
// stage.
TEST(PttFieldsTest, BadFieldsAreRefusedNamingTheField) {
  const struct {
    const char* what;
    PttFields fields;
    const char* said;  // part of the message
  } cases[] = {
      {"serial, no device", {K::Serial, "  "}, "Enter the device"},
      {"serial, a space", {K::Serial, "/dev/tty USB0"}, "no"},
      {"cm108, no device", {K::Cm108, ""}, "Enter the device"},
      {"rigctld, no host", {K::Rigctld, "", " ", "4532"}, "host"},
      {"rigctld, host with a space", {K::Rigctld, "", "my rig", "4532"}, "host"},
      {"rigctld, no port", {K::Rigctld, "", "localhost", ""}, "1 to 65535"},
      {"rigctld, port 0", {K::Rigctld, "", "localhost", "0"}, "1 to 65535"},
      {"rigctld, port 65536", {K::Rigctld, "", "localhost", "65536"}, "1 to 65535"},
      {"rigctld, port a word", {K::Rigctld, "", "localhost", "rig"}, "1 to 65535"},
      {"rigctld, port negative", {K::Rigctld, "", "localhost", "-1"}, "1 to 65535"},
      {"hamlib, model a word", {K::HamlibRig, "/dev/ttyUSB0", "", "", "IC-7300"}, "model"},
      {"hamlib, model empty", {K::HamlibRig, "/dev/ttyUSB0", "", "", ""}, "model"},
      {"hamlib, model with junk", {K::HamlibRig, "/dev/ttyUSB0", "", "", "3073x"}, "model"},
      {"hamlib, no device", {K::HamlibRig, "", "", "", "3073"}, "Enter the device"},
      {"hamlib, colon in device", {K::HamlibRig, "a:b", "", "", "3073"}, "colon"},
      {"hamlib, baud a word", {K::HamlibRig, "/dev/ttyUSB0", "", "", "3073", "fast"}, "baud"},
      {"hamlib, baud too low", {K::HamlibRig, "/dev/ttyUSB0", "", "", "3073", "50"}, "baud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PttChoice choice;
    choice.kind = K::Cm108;
    // A marker no case supplies: were the device written before a later field is refused, such as
    // the baud rate "fast", the check below would show it.
    choice.device = "untouched";
    std::string error;
    EXPECT_FALSE(PttChoiceOfFields(c.fields, choice, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(choice.device, "untouched") << "a refused choice changes nothing";
  }
}

// Spaces around a value are dropped, so " COM2 " becomes COM2, an empty baud leaves the rate out
// of the name, and a device given with None is ignored.
TEST(PttFieldsTest, GoodFieldsMakeTheChoiceTheSettingsFileReadsBack) {
  const struct {
    PttFields fields;
    const char* name;  // the station's name for the choice
  } cases[] = {
      {{K::None, "ignored"}, "NONE"},
      {{K::Serial, " COM2 "}, "COM2"},
      {{K::Serial, "/dev/serial/by-id/usb-FTDI-if00-port0"},
       "/dev/serial/by-id/usb-FTDI-if00-port0"},
      {{K::Rigctld, "", " localhost ", " 4532 "}, "rigctld:localhost:4532"},
      {{K::Rigctld, "", "::1", "4599"}, "rigctld:::1:4599"},
      {{K::HamlibRig, "/dev/ttyUSB0", "", "", "3073", ""}, "hamlib:3073:/dev/ttyUSB0"},
      {{K::HamlibRig, "/dev/ttyUSB0", "", "", "3073", "19200"}, "hamlib:3073:/dev/ttyUSB0:19200"},
      {{K::Cm108, "/dev/hidraw0"}, "cm108:/dev/hidraw0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PttChoice choice;
    std::string error;
    // A refusal ends the test here, since the checks that follow need a filled choice.
    ASSERT_TRUE(PttChoiceOfFields(c.fields, choice, error)) << error;
    EXPECT_EQ(PttNameOf(choice), c.name);
    PttChoice read;
    ASSERT_TRUE(ParsePttChoice(PttTextOf(c.name), read, error)) << error;
    EXPECT_EQ(PttNameOf(read), c.name);
    // The window shows a kept choice in the fields it came from.
    PttChoice again;
    // The fields come from the choice that was read back, not from the table: rigctld:::1:4599 has
    // to split into host ::1 and port 4599 again, although the host itself contains colons.
    ASSERT_TRUE(PttChoiceOfFields(PttFieldsOf(read), again, error)) << error;
    EXPECT_EQ(PttNameOf(again), c.name);
  }
}

}  // namespace
}  // namespace tarnwick
