// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/ptt_fields.h"

#include <charconv>
#include <string_view>

namespace tarnwick {

namespace {

// Checks the PTT fields typed in the window and builds a PttChoice from them, or fills the fields
// from a choice. Only the fields that the chosen kind uses are read, so leftovers in the others
// neither fail the check nor reach the choice. Spaces and tabs around an entry are trimmed before
// it is checked, while blanks inside a host or device are refused.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

bool ParseNumber(const std::string& text, int low, int high, int& number) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  number = value;
  return true;
}

bool HasBlank(const std::string& text) {
  return text.find_first_of(" \t\r\n") != std::string::npos;
}

// A device path or name: something, and nothing that would split the settings line.
bool DeviceOf(const std::string& typed, std::string& device, std::string& error) {
  // `device` is written even when the entry is then refused, so the caller passes its own working
  // copy.
  device = Trimmed(typed);
  if (device.empty()) {
    error = "Enter the device, as in /dev/ttyUSB0";
    return false;
  }
  if (HasBlank(device)) {
    error = "The device may not hold spaces: " + device;
    return false;
  }
  return true;
}

}  // namespace

bool PttChoiceOfFields(const PttFields& fields, PttChoice& choice, std::string& error) {
  PttChoice c;
  c.kind = fields.kind;
  switch (fields.kind) {
    case PttKind::None:
      break;
    case PttKind::Serial:
    case PttKind::Cm108:
      if (!DeviceOf(fields.device, c.device, error)) return false;
      break;
    case PttKind::Rigctld:
      c.host = Trimmed(fields.host);
      if (c.host.empty() || HasBlank(c.host)) {
        error = "Enter the host rigctld runs on, as in localhost (no spaces)";
        return false;
      }
      if (!ParseNumber(Trimmed(fields.port), 1, 65535, c.port)) {
        error = "The rigctld port must be a number from 1 to 65535 (rigctld's own is 4532)";
        return false;
      }
      break;
    case PttKind::HamlibRig:
      if (!ParseNumber(Trimmed(fields.model), 1, 99999999, c.model)) {
        error = "The Hamlib rig model must be a number (rigctl -l lists them)";
        return false;
      }
      if (!DeviceOf(fields.device, c.device, error)) return false;
      // The station's name for this kind separates its parts with colons: a device "a:b" would be
      // read back as device "a" with "b" in the baud rate's place.
      if (c.device.find(':') != std::string::npos) {
        error = "The rig's device may not hold a colon: " + c.device;
        return false;
      }
      // An empty field skips the number check and leaves baud at 0, the model's default; a typed 0
      // is below 300 and refused.
      if (const std::string baud = Trimmed(fields.baud);
          !baud.empty() && !ParseNumber(baud, 300, 10000000, c.baud)) {
        error = "The baud rate must be a number from 300 up, or empty for the model's default";
        return false;
      }
      break;
  }
  // Reached only once each field in use has passed, so a failure leaves the caller's choice
  // untouched.
  choice = c;
  return true;
}

PttFields PttFieldsOf(const PttChoice& choice) {
  PttFields fields;
  fields.kind = choice.kind;
  fields.device = choice.device;
  fields.host = choice.host;
  // 0 means not set and shows as an empty field, which for the baud rate reads back as the
  // default.
  if (choice.port > 0) fields.port = std::to_string(choice.port);
  if (choice.model > 0) fields.model = std::to_string(choice.model);
  if (choice.baud > 0) fields.baud = std::to_string(choice.baud);
  return fields;
}

}  // namespace tarnwick
