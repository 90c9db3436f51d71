// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include "window/text_boxes/key_press.h"

namespace tarnwick {

// A multi-line text box where Enter breaks the line. Tab moves on to the next control. (The
// transmit text, which Enter does not break, is a TransmitTextBox.)
class StationMemo : public QPlainTextEdit {
 public:
  explicit StationMemo(QWidget* parent);
  void SetKeyPress(KeyPressHandler handler) { keyPress_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  KeyPressHandler keyPress_;
};

// A single-line text box.
class StationEdit : public QLineEdit {
 public:
  explicit StationEdit(QWidget* parent);
  void SetKeyPress(KeyPressHandler handler) { keyPress_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  KeyPressHandler keyPress_;
};

}  // namespace tarnwick
