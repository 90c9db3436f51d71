// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/warning_boxes.h"

#include <QTime>

#include "window/box_places.h"
#include "window/fitted_message_box.h"

namespace tarnwick {

WarningBoxes::~WarningBoxes() {
  std::map<std::pair<QString, QString>, Open> open;
  open.swap(open_);
  for (auto& [key, box] : open) delete box.box.data();
}

void WarningBoxes::Show(const QString& title, const QString& text) {
  const std::pair<QString, QString> key{title, text};
  if (auto it = open_.find(key); it != open_.end()) {
    // A box answered but not yet gone is closed as far as the operator is concerned.
    if (!it->second.box.isNull() && it->second.box->isVisible()) {
      Open& open = it->second;
      ++open.raised;
      open.box->setInformativeText(
          QStringLiteral("Raised %1 times, the last at %2.")
              .arg(open.raised)
              .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
      open.box->Fit();
      return;
    }
    open_.erase(it);
  }
  // No owner: the warning is a window of its own, shown even while the main window is not.
  auto* box = new FittedMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
  box->setTextFormat(Qt::PlainText);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Closing the station's window ends the program even while boxes are still open.
  box->setAttribute(Qt::WA_QuitOnClose, false);
  QObject::connect(box, &QObject::destroyed, [this, key] {
    // Only this box's own entry: a newer box of the same warning may stand there by now.
    if (auto it = open_.find(key); it != open_.end() && it->second.box.isNull()) open_.erase(it);
  });
  open_[key] = Open{box, 1};
  box->show();
  PlaceApartFromOpenBoxes(*box);
}

int WarningBoxes::OpenCount() const {
  int count = 0;
  for (const auto& [key, open] : open_) count += !open.box.isNull() && open.box->isVisible();
  return count;
}

QMessageBox* WarningBoxes::BoxOf(const QString& title, const QString& text) const {
  const auto it = open_.find({title, text});
  if (it == open_.end() || it->second.box.isNull() || !it->second.box->isVisible()) return nullptr;
  return it->second.box.data();
}

}  // namespace tarnwick
