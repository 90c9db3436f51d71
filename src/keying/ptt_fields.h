// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "keying/ptt_choice.h"

namespace tarnwick {

// A PTT choice as the operator fills it in field by field in the window, each field as typed;
// a field the kind has no use for is left empty.
struct PttFields {
  PttKind kind = PttKind::None;
  std::string device{};  // serial, hamlib, cm108
  std::string host{};    // rigctld
  std::string port{};    // rigctld
  std::string model{};   // hamlib
  std::string baud{};    // hamlib, empty for the model's default
};

// The choice the fields make. False, with `error` one line for the operator naming the field
// that is wrong, for an empty device or host, a port not from 1 to 65535, a model or a baud
// rate that is not a number, or a field holding a space or a line break (the settings file
// keeps the choice on one line).
bool PttChoiceOfFields(const PttFields& fields, PttChoice& choice, std::string& error);

// The fields that show a choice, for the window to start from.
PttFields PttFieldsOf(const PttChoice& choice);

}  // namespace tarnwick
