// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QString>

namespace tarnwick {

// A panel: a raised bevel of one pixel, no border, and its caption centred, as seen where no
// child covers it.
class Panel : public QFrame {
 public:
  Panel(const QString& caption, QWidget* parent);
  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace tarnwick
