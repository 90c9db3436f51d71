// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <map>
#include <utility>

namespace tarnwick {

class FittedMessageBox;

// The station's warning boxes. A box is shown and left open, never waited for: the handler
// that found the fault goes on at once, and with it receiving, recording, grabbing, the
// schedule and the transmission, whether or not anybody is there to press OK.
//
// A warning raised again while its box is still open brings no second box: the open one counts
// how often it was raised and when last, so an unattended station left alone with a fault that
// recurs (a full disk, a device that comes and goes) finds one box per fault, not a pile.
class WarningBoxes {
 public:
  WarningBoxes() = default;
  // Closes the boxes still open.
  ~WarningBoxes();
  WarningBoxes(const WarningBoxes&) = delete;
  WarningBoxes& operator=(const WarningBoxes&) = delete;

  // Shows the warning, or counts it in its box when that is still open.
  void Show(const QString& title, const QString& text);
  // How many boxes are open.
  int OpenCount() const;
  // The box of a warning, while it is open (nullptr otherwise).
  QMessageBox* BoxOf(const QString& title, const QString& text) const;

 private:
  struct Open {
    QPointer<FittedMessageBox> box;
    int raised = 0;
  };
  std::map<std::pair<QString, QString>, Open> open_;
};

}  // namespace tarnwick
