#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/key_press.h"

namespace tarnwick {

// A multi-line text box. Tab moves on to the next control. When it does not break lines,
// Enter passes on to the window, where it presses the OK button of a shown panel.
class StationMemo : public QPlainTextEdit {
 public:
  StationMemo(bool breaksLines, QWidget* parent);
  void SetKeyPress(KeyPressHandler handler) { keyPress_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool breaksLines_;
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
