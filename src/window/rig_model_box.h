// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <vector>

#include "keying/rig_models.h"

namespace tarnwick {

// A rig model of Hamlib's, found by its maker and name ("Yaesu FT-991 (1035)"): typing any part
// of either, or of the number, narrows the list to the models that hold it. A number typed that
// the list does not hold is taken as the model number it is.
class RigModelBox : public QComboBox {
 public:
  RigModelBox(const std::vector<RigModel>& models, QWidget* parent);

  // The model chosen, as its number's digits; as typed where it is no model of the list (the
  // choice's check says what is wrong with it).
  QString ModelNumber() const;
  // Shows the model of that number (an empty text for none).
  void ShowModel(const QString& number);

 protected:
  void changeEvent(QEvent* event) override;
};

}  // namespace tarnwick
