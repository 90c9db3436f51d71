// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>
#include <QString>
#include <functional>

namespace tarnwick {

// The station's key-press handler of a text box: takes the typed character and returns the
// character to put in its place, or 0 to drop the key.
using KeyPressHandler = std::function<char(char)>;

enum class KeyOutcome { Unchanged, Replaced, Dropped };

// Runs the handler on a key that types one Latin-1 character; `replacement` receives the text
// to type instead when the outcome is Replaced. Keys that type nothing, or a character beyond
// Latin-1, pass unchanged: the handler only ever sees the station's 8-bit characters.
KeyOutcome ApplyKeyPress(const KeyPressHandler& handler, const QKeyEvent& event,
                         QString& replacement);

// Hands the key, or the character the station put in its place, to the box's own handling.
template <class OwnHandling>
void TypeInto(const KeyPressHandler& handler, QKeyEvent* event, OwnHandling ownHandling) {
  QString replacement;
  switch (ApplyKeyPress(handler, *event, replacement)) {
    case KeyOutcome::Dropped:
      event->accept();
      return;
    case KeyOutcome::Replaced: {
      QKeyEvent replaced(event->type(), event->key(), event->modifiers(), replacement,
                         event->isAutoRepeat(), event->count());
      ownHandling(&replaced);
      event->setAccepted(replaced.isAccepted());
      return;
    }
    case KeyOutcome::Unchanged:
      ownHandling(event);
      return;
  }
}

}  // namespace tarnwick
