// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <string>

#include "base/date_time_format.h"

namespace tarnwick {

// Set dates and times in a locale of the platform, the user's by default: the locale's day and
// month names and digits. The station's text boxes hold Latin-1 only, so a text the locale
// writes in other letters (Greek, Cyrillic, Arabic digits) is written in the "C" locale
// instead, rather than as a row of placeholders.
class LocaleDateTimeFormat final : public DateTimeFormat {
 public:
  explicit LocaleDateTimeFormat(QLocale locale = QLocale::system()) : locale_(std::move(locale)) {}

  std::string TimeText(const LocalDateTime& t) const override;
  std::string DateText(const LocalDateTime& t) const override;

 private:
  QLocale locale_;
};

}  // namespace tarnwick
