// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// What keys the transmitter. The station knows it by one name, which is also how the operator
// writes it (on the command line, `--ptt`, and in the settings file, `ptt = ...`):
//
//   none                          no PTT
//   serial:DEVICE                 RTS of a serial port (DTR the key line): COM1, USB0, ACM0 or
//                                 a device path such as /dev/serial/by-id/usb-...
//   rigctld:HOST:PORT             the rig's own PTT (CAT) through Hamlib's network daemon,
//                                 which other programs share
//   hamlib:MODEL:DEVICE[:BAUD]    the rig's own PTT, Hamlib rig model number MODEL on its
//                                 serial DEVICE, at BAUD (the model's default without it)
//   cm108:DEVICE                  the GPIO line of a CM108 sound interface (/dev/hidrawN)
//
// Only a serial port has a key line; with any other PTT the Morse ident goes out as audio.
// The settings file's key for the PTT choice.
inline constexpr const char* kPttSetting = "ptt";

enum class PttKind { None, Serial, Rigctld, HamlibRig, Cm108 };

struct PttChoice {
  PttKind kind = PttKind::None;
  std::string device;  // serial, hamlib, cm108: the device or port word
  std::string host;    // rigctld
  int port = 0;        // rigctld's TCP port
  int model = 0;       // hamlib: Hamlib's rig model number
  int baud = 0;        // hamlib: 0 for the model's default
};

// Reads a PTT choice as the operator writes it. False, with `error` one line saying what is
// wrong, for anything else.
bool ParsePttChoice(std::string_view text, PttChoice& choice, std::string& error);

// The name the station goes by for a choice: the port word or device of a serial port ("USB0",
// "/dev/ttyUSB0"), "NONE", or the choice as written ("rigctld:localhost:4532").
std::string PttNameOf(const PttChoice& choice);

// The kind of PTT a station's name stands for: any name not of a Hamlib kind is a serial port
// word (as QUAMBIX.INI has always held them), "NONE" none.
PttKind PttKindOf(std::string_view name);

// The choice written as the operator writes it, from the station's name for it.
std::string PttTextOf(std::string_view name);

// The word QUAMBIX.INI keeps for the station's PTT name: the port words it has always held
// (COM1, USB0, ACM0, NONE, or any other word it was given) as they are, and NONE for a device
// path or a PTT through Hamlib, whose real choice the settings file holds. A reader that knows
// only QUAMBIX.INI then uses no port, rather than a word it cannot open.
std::string ConfigurationPortWordOf(std::string_view name);

}  // namespace tarnwick
