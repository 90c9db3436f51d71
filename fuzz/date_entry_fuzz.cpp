// SPDX-License-Identifier: GPL-3.0-or-later
// The five boxes of the date/time panel as the operator may fill them: any text in each.
// A time is only taken when it is a real date and time of day.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "schedule/date_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::uint16_t numbers[5] = {};
  for (auto& number : numbers) {
    const std::size_t end = rest.find('\n');
    number = tarnwick::ReadEntryNumber(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  const tarnwick::LocalDateTime entry =
      tarnwick::MakeEntry(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]);
  if (tarnwick::IsValidEntry(entry)) {
    if (entry.month < 1 || entry.month > 12 || entry.day < 1 || entry.day > 31 || entry.year < 1 ||
        entry.year > 9999 || entry.hour > 23 || entry.minute > 59 || entry.second != 0) {
      __builtin_trap();
    }
  }
  return 0;
}
