// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/rig_model_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>

namespace tarnwick {

namespace {

QString Shown(const RigModel& rig) {
  return QStringLiteral("%1 %2 (%3)")
      .arg(QString::fromStdString(rig.maker), QString::fromStdString(rig.name))
      .arg(rig.model);
}

}  // namespace

RigModelBox::RigModelBox(const std::vector<RigModel>& models, QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  for (const RigModel& rig : models) addItem(Shown(rig), rig.model);
  // Any part of the maker, the name or the number finds a model, in any case.
  auto* finder = new QCompleter(model(), this);
  finder->setCompletionColumn(0);
  finder->setCaseSensitivity(Qt::CaseInsensitive);
  finder->setFilterMode(Qt::MatchContains);
  finder->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(finder);
  lineEdit()->setPlaceholderText(QStringLiteral("maker, model or number"));
  setCurrentIndex(-1);
}

void RigModelBox::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  // The list of models found is a window of its own: it takes the box's text, or it would stand
  // in the desktop's small print under a grown box.
  if (event->type() == QEvent::FontChange && completer() != nullptr) {
    completer()->popup()->setFont(font());
  }
}

QString RigModelBox::ModelNumber() const {
  const QString text = currentText().trimmed();
  const int item = findText(text);
  if (item >= 0) return QString::number(itemData(item).toInt());
  return text;
}

void RigModelBox::ShowModel(const QString& number) {
  bool isNumber = false;
  const int model = number.toInt(&isNumber);
  const int item = isNumber ? findData(model) : -1;
  if (item >= 0) {
    setCurrentIndex(item);
  } else {
    setCurrentIndex(-1);
    setEditText(number);
  }
}

}  // namespace tarnwick
