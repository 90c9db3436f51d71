// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/ptt_choice.h"

#include <charconv>
#include <vector>

#include "base/shown_value.h"

namespace tarnwick {

namespace {

// Turns the operator's text for a PTT into a checked PttChoice, and that choice into the single
// name the station goes by. ParsePttChoice takes the word before the first colon as the kind and
// checks the rest by that kind's own rules. PttNameOf writes the choice back as a name, and the
// functions after it work from the name alone, telling the kind by its prefix. A serial name
// carries no prefix, so a name that matches no other kind, even an empty one, counts as serial.
constexpr std::string_view kNone = "NONE";

// Empty parts are kept, so the caller must look for them: "3073::19200" gives three parts with an
// empty middle one, and an empty text gives one empty part.
std::vector<std::string_view> SplitAtColons(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) return parts;
    start = colon + 1;
  }
}

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "4532x" ends short and is refused, as are an empty text and a value too large for an int.
// `number` is written only on success.
bool ParseNumber(std::string_view text, int low, int high, int& number) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  number = value;
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool HasBlank(std::string_view text) {
  return text.find_first_of(" \t\r\n") != std::string_view::npos;
}

}  // namespace

bool ParsePttChoice(std::string_view text, PttChoice& choice, std::string& error) {
  const std::string shown = "--ptt '" + ShownValue(text) + "'";
  // Filled apart from `choice`, so a refused text leaves the caller's choice as it was.
  PttChoice c;
  if (text == "none" || text == kNone) {
    choice = c;
    return true;
  }
  if (HasBlank(text)) {
    error = shown + ": no spaces";
    return false;
  }
  const std::size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string_view rest = colon == std::string_view::npos ? "" : text.substr(colon + 1);
  if (kind == "serial" || kind == "cm108") {
    if (rest.empty()) {
      error = shown + ": name the device, as in " + std::string(kind) +
              (kind == "serial" ? ":/dev/ttyUSB0" : ":/dev/hidraw0");
      return false;
    }
    c.kind = kind == "serial" ? PttKind::Serial : PttKind::Cm108;
    c.device = rest;
    choice = c;
    return true;
  }
  if (kind == "rigctld") {
    // The port is after the last colon, so an IPv6 address keeps its own.
    const std::size_t last = rest.rfind(':');
    // A colon at 0 means an empty host. "rigctld:::1:4532" leaves "::1:4532" here, which gives
    // host "::1" and port 4532.
    if (last == std::string_view::npos || last == 0 ||
        !ParseNumber(rest.substr(last + 1), 1, 65535, c.port)) {
      error = shown + ": write rigctld:HOST:PORT, as in rigctld:localhost:4532";
      return false;
    }
    c.kind = PttKind::Rigctld;
    c.host = rest.substr(0, last);
    choice = c;
    return true;
  }
  if (kind == "hamlib") {
    const std::vector<std::string_view> parts = SplitAtColons(rest);
    // A fourth part is refused, so the device cannot hold a colon. Without a third, baud stays 0
    // for the model's default, a value the lower bound of 300 keeps from being written.
    if (parts.size() < 2 || parts.size() > 3 || !ParseNumber(parts[0], 1, 99999999, c.model) ||
        parts[1].empty() || (parts.size() == 3 && !ParseNumber(parts[2], 300, 10000000, c.baud))) {
      error = shown +
              ": write hamlib:MODEL:DEVICE[:BAUD], as in hamlib:3073:/dev/ttyUSB0:19200 (rigctl -l "
              "lists the models)";
      return false;
    }
    c.kind = PttKind::HamlibRig;
    c.device = parts[1];
    choice = c;
    return true;
  }
  error = shown + ": not a PTT this station knows (none, serial:DEVICE, rigctld:HOST:PORT, " +
          "hamlib:MODEL:DEVICE[:BAUD], cm108:DEVICE)";
  return false;
}

std::string PttNameOf(const PttChoice& c) {
  switch (c.kind) {
    case PttKind::None:
      return std::string(kNone);
    case PttKind::Serial:
      return c.device;
    case PttKind::Rigctld:
      return "rigctld:" + c.host + ":" + std::to_string(c.port);
    case PttKind::HamlibRig: {
      std::string name = "hamlib:" + std::to_string(c.model) + ":" + c.device;
      if (c.baud > 0) {
        name += ':';
        name += std::to_string(c.baud);
      }
      return name;
    }
    case PttKind::Cm108:
      return "cm108:" + c.device;
  }
  return std::string(kNone);
}

PttKind PttKindOf(std::string_view name) {
  if (name == kNone) return PttKind::None;
  if (StartsWith(name, "rigctld:")) return PttKind::Rigctld;
  if (StartsWith(name, "hamlib:")) return PttKind::HamlibRig;
  if (StartsWith(name, "cm108:")) return PttKind::Cm108;
  return PttKind::Serial;
}

std::string PttTextOf(std::string_view name) {
  const PttKind kind = PttKindOf(name);
  if (kind == PttKind::None) return "none";
  // "USB0" becomes "serial:USB0"; the other kinds' names already carry their prefix.
  if (kind == PttKind::Serial) return "serial:" + std::string(name);
  return std::string(name);
}

std::string ConfigurationPortWordOf(std::string_view name) {
  if (PttKindOf(name) != PttKind::Serial || name.empty() ||
      name.find('/') != std::string_view::npos) {
    return std::string(kNone);
  }
  return std::string(name);
}

}  // namespace tarnwick
