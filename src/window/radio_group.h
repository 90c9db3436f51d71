// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QButtonGroup>
#include <QFont>
#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// A framed caption over one column of exclusive choices, spread evenly down the frame. The
// caption stands in the frame's top line.
class RadioGroup : public QWidget {
 public:
  RadioGroup(const QString& caption, std::span<const std::string_view> items, QWidget* parent);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // The selected item, -1 for none.
  int Selected() const;
  // Selects an item; -1 (or less) selects none, an index past the last selects the last.
  void Select(int index);
  int Count() const { return static_cast<int>(buttons_.size()); }
  // The caption as it stands in the frame's line, and the font it is drawn in there.
  QString CaptionText() const;
  const QFont& CaptionFont() const { return captionFont_; }
  QRadioButton* Item(int index) const { return buttons_[static_cast<size_t>(index)]; }

  // The window's zoom: the caption's line and the items' indent grow with it.
  void SetZoom(double zoom);

  // Called with the new index whenever another item becomes selected.
  void OnSelected(std::function<void(int)> handler) { onSelected_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The caption starts this far into the frame's line, in the layout's pixels.
  static constexpr int kCaptionIndent = 6;
  void PlaceItems();
  void FitCaptions();
  int Scaled(int pixels) const;

  QString caption_;
  QFont captionFont_;
  QButtonGroup group_;
  std::vector<QRadioButton*> buttons_;
  std::function<void(int)> onSelected_;
  double zoom_ = 1.0;
};

}  // namespace tarnwick
