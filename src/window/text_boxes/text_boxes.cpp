// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_boxes/text_boxes.h"

namespace tarnwick {

// Sets up the two boxes and routes their key presses through TypeInto, which consults the
// station's handler before the toolkit's own handling.
StationMemo::StationMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void StationMemo::keyPressEvent(QKeyEvent* event) {
  // The base class is named explicitly: a virtual call would come back here and run the handler
  // again.
  TypeInto(keyPress_, event, [this](QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); });
}

StationEdit::StationEdit(QWidget* parent) : QLineEdit(parent) {}

void StationEdit::keyPressEvent(QKeyEvent* event) {
  TypeInto(keyPress_, event, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); });
}

}  // namespace tarnwick
