// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/locale_date_time_format.h"

#include <QDate>
#include <QTime>

#include "window/text_boxes/station_text.h"

namespace tarnwick {

namespace {

// UTF-16 units up to 0xFF are exactly Latin-1; surrogate halves lie far above, so they fail too.
// Empty text passes.
bool IsLatin1(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > 0xFF) return false;
  }
  return true;
}

template <class Value>
std::string Format(const QLocale& locale, const Value& value, const QString& picture) {
  QString text = locale.toString(value, picture);
  // One letter outside Latin-1 sets the whole text again from the value, so two languages never
  // mix in it.
  if (!IsLatin1(text)) text = QLocale::c().toString(value, picture);
  return ToStationText(text);
}

}  // namespace

std::string LocaleDateTimeFormat::TimeText(const LocalDateTime& t) const {
  // Forced 24-hour form, whatever the locale's own habit.
  return Format(locale_, QTime(t.hour, t.minute), QStringLiteral("HH':'mm"));
}

// In the "C" locale 1 March 2024 gives "Fri Mar 01 2024".
std::string LocaleDateTimeFormat::DateText(const LocalDateTime& t) const {
  return Format(locale_, QDate(t.year, t.month, t.day), QStringLiteral("ddd MMM dd yyyy"));
}

}  // namespace tarnwick
