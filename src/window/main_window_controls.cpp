// SPDX-License-Identifier: GPL-3.0-or-later
// The window as the station's Controls.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <fstream>
#include <iostream>
#include <iterator>

#include "controls/message_line.h"
#include "controls/window_layout.h"
#include "window/main_window.h"
#include "window/panel.h"
#include "window/radio_group.h"
#include "window/station_slider.h"
#include "window/text_boxes/station_text.h"
#include "window/text_boxes/text_box_access.h"

namespace tarnwick {

namespace {

using K = ComponentKind;

// The lines of a text file as a text box holds them: CR LF, a lone CR and a lone LF each
// break the line once.
std::string LinesOf(const std::string& file) {
  std::string lines;
  lines.reserve(file.size());
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\r') {
      lines += '\n';
      if (i + 1 < file.size() && file[i + 1] == '\n') ++i;
    } else {
      lines += file[i];
    }
  }
  return lines;
}

// A text box written to a file: its line breaks as CR LF, and no line end after the last line.
std::string FileTextOf(const std::string& text) {
  std::string file;
  file.reserve(text.size());
  for (char ch : text) {
    if (ch == '\n') file += '\r';
    file += ch;
  }
  return file;
}

}  // namespace

std::optional<Component> MainWindow::ComponentOfWidget(const QWidget* widget) const {
  for (int i = 0; i < kComponentCount; ++i) {
    if (parts_[static_cast<size_t>(i)].widget == widget) return static_cast<Component>(i);
  }
  return std::nullopt;
}

QWidget* MainWindow::TextBox(Component c) const {
  return layout::IsTextBox(c) ? At(c).widget : nullptr;
}

void MainWindow::SetEnabled(Component c, bool enabled) {
  Part& part = At(c);
  if (c == layout::kHandOverTimer) {
    // No clock: the hand-over wakes it. Switched on, it looks once, as a clock's first tick
    // would, for a block that came while it was off; from the event loop, after the handler
    // that switched it on.
    if (enabled && !part.enabled) {
      QMetaObject::invokeMethod(
          this, [this] { WakeHandOverTimer(); }, Qt::QueuedConnection);
    }
    part.enabled = enabled;
  } else if (part.timer != nullptr) {
    // Enabling a running timer does not restart its interval.
    if (!enabled) {
      part.timer->stop();
    } else if (!part.timer->isActive()) {
      part.timer->start();
    }
  } else if (part.action != nullptr) {
    part.action->setEnabled(enabled);
  } else if (part.widget != nullptr) {
    part.widget->setEnabled(enabled);
  } else {
    part.enabled = enabled;
  }
}

bool MainWindow::IsEnabled(Component c) const {
  const Part& part = At(c);
  if (c == layout::kHandOverTimer) return part.enabled;
  if (part.timer != nullptr) return part.timer->isActive();
  if (part.action != nullptr) return part.action->isEnabled();
  // The component's own setting: a control inside a disabled panel is still enabled itself.
  if (part.widget != nullptr) return !part.widget->testAttribute(Qt::WA_ForceDisabled);
  return part.enabled;
}

void MainWindow::SetVisible(Component c, bool visible) {
  Part& part = At(c);
  if (part.action != nullptr) {
    part.action->setVisible(visible);
  } else if (part.widget != nullptr) {
    part.widget->setVisible(visible);
  } else {
    part.shown = visible;
  }
}

bool MainWindow::IsVisible(Component c) const {
  const Part& part = At(c);
  if (part.action != nullptr) return part.action->isVisible();
  // The component's own setting: a control inside a hidden panel is still visible itself.
  if (part.widget != nullptr) return !part.widget->isHidden();
  return part.shown;
}

void MainWindow::SetCaption(Component c, std::string_view text) {
  const QString caption = ToWindowText(text);
  Part& part = At(c);
  switch (layout::KindOf(c)) {
    case K::Window:
      setWindowTitle(caption);
      break;
    case K::Label:
      static_cast<QLabel*>(part.widget)->setText(caption);
      FitLabel(c);
      if (LiesUnderAPicture(c)) LayLabelsUnderPictures();
      break;
    case K::Button:
    case K::OkButton:
    case K::CancelButton:
      static_cast<QPushButton*>(part.widget)->setText(caption);
      FitButton(c);
      break;
    case K::Panel:
      static_cast<Panel*>(part.widget)->SetCaption(caption);
      break;
    case K::RadioGroup:
      static_cast<RadioGroup*>(part.widget)->SetCaption(caption);
      break;
    case K::MenuItem:
      part.action->setText(caption);
      break;
    default:
      break;
  }
}

std::string MainWindow::Caption(Component c) const {
  const Part& part = At(c);
  switch (layout::KindOf(c)) {
    case K::Window:
      return ToStationText(windowTitle());
    case K::Label:
      return ToStationText(static_cast<const QLabel*>(part.widget)->text());
    case K::Button:
    case K::OkButton:
    case K::CancelButton:
      return ToStationText(static_cast<const QPushButton*>(part.widget)->text());
    case K::Panel:
      return ToStationText(static_cast<const Panel*>(part.widget)->Caption());
    case K::RadioGroup:
      return ToStationText(static_cast<const RadioGroup*>(part.widget)->Caption());
    case K::MenuItem:
      return ToStationText(part.action->text());
    default:
      return {};
  }
}

void MainWindow::SetColour(Component c, Rgb colour) {
  const ComponentKind kind = layout::KindOf(c);
  if (kind != K::Label && kind != K::Panel) return;
  QWidget* widget = At(c).widget;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  if (kind == K::Label && LiesUnderAPicture(c)) LayLabelsUnderPictures();
}

Rgb MainWindow::Colour(Component c) const {
  const QWidget* widget = At(c).widget;
  if (widget == nullptr) return {};
  // A label without a colour of its own shows its parent's.
  const QColor colour = widget->palette().color(QPalette::Window);
  return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue())};
}

void MainWindow::Clear(Component c) {
  if (QWidget* box = TextBox(c)) SetBoxText(*box, {});
}

void MainWindow::InsertText(Component c, std::string_view text) {
  if (QWidget* box = TextBox(c)) InsertAtCaret(*box, text);
}

int MainWindow::TextLength(Component c) const {
  const QWidget* box = TextBox(c);
  return box != nullptr ? BoxTextLength(*box) : 0;
}

std::string MainWindow::Text(Component c) const {
  const QWidget* box = TextBox(c);
  return box != nullptr ? BoxText(*box) : std::string();
}

void MainWindow::SetSelection(Component c, int start, int length) {
  if (QWidget* box = TextBox(c)) SelectInBox(*box, start, length);
}

int MainWindow::SelectionStart(Component c) const {
  const QWidget* box = TextBox(c);
  return box != nullptr ? SelectionOf(*box).start : 0;
}

int MainWindow::SelectionLength(Component c) const {
  const QWidget* box = TextBox(c);
  return box != nullptr ? SelectionOf(*box).length : 0;
}

std::string MainWindow::SelectedText(Component c) const {
  const QWidget* box = TextBox(c);
  return box != nullptr ? BoxSelectedText(*box) : std::string();
}

void MainWindow::CutSelection(Component c) {
  // On the text itself: the box's own cut would put every character sent on the clipboard.
  if (QWidget* box = TextBox(c)) RemoveSelected(*box);
}

bool MainWindow::LoadFromFile(Component c, const std::string& path) {
  QWidget* box = TextBox(c);
  if (box == nullptr) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  SetBoxText(*box, LinesOf(file));
  return true;
}

bool MainWindow::SaveToFile(Component c, const std::string& path) {
  const QWidget* box = TextBox(c);
  if (box == nullptr) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << FileTextOf(BoxText(*box));
  out.close();
  return !out.fail();
}

void MainWindow::GiveFocus(Component c) {
  if (c == Component::Form1) {
    activateWindow();
    return;
  }
  // A slider being stepped with the keys keeps the focus: handed back to typing after each
  // step, the next key would go into the text. A move by the mouse still gives it back.
  if (const auto* slider = dynamic_cast<const StationSlider*>(focusWidget());
      slider != nullptr && slider->SteppedByKeys() && c != ComponentOfWidget(slider)) {
    return;
  }
  QWidget* widget = At(c).widget;
  // A hidden or disabled control (or one in a hidden or disabled panel) cannot take the focus.
  if (widget == nullptr || !widget->isVisibleTo(this) || !widget->isEnabled()) return;
  if (auto* group = dynamic_cast<RadioGroup*>(widget)) {
    if (group->Count() == 0) return;
    const int selected = group->Selected();
    widget = group->Item(selected >= 0 ? selected : 0);
  }
  widget->setFocus(Qt::OtherFocusReason);
}

std::optional<Component> MainWindow::FocusedControl() const {
  for (const QWidget* widget = focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
    if (std::optional<Component> c = ComponentOfWidget(widget)) return c;
  }
  return std::nullopt;
}

int MainWindow::SelectedItem(Component c) const {
  const auto* group = dynamic_cast<const RadioGroup*>(At(c).widget);
  return group != nullptr ? group->Selected() : -1;
}

void MainWindow::SelectItem(Component c, int index) {
  if (auto* group = dynamic_cast<RadioGroup*>(At(c).widget)) group->Select(index);
}

int MainWindow::Position(Component c) const {
  const auto* slider = dynamic_cast<const QSlider*>(At(c).widget);
  return slider != nullptr ? slider->value() : 0;
}

void MainWindow::SetPosition(Component c, int position) {
  if (auto* slider = dynamic_cast<QSlider*>(At(c).widget)) slider->setValue(position);
}

void MainWindow::RepaintNow(Component c) {
  if (QWidget* widget = At(c).widget) widget->repaint();
}

void MainWindow::Invalidate() {
  update();
}

void MainWindow::CloseWindow() {
  close();
}

std::optional<std::string> MainWindow::ChooseFile(Component dialog) {
  if (dialog != Component::OpenDialog1) return std::nullopt;
  if (fileChooserHook_) return fileChooserHook_();
  QFileDialog* chooser = OpenDialog();
  if (chooser->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = chooser->selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  // A file's name is the system's, not a text of the station: keep its own encoding.
  return QFile::encodeName(files.first()).toStdString();
}

void MainWindow::MessageBox(std::string_view title, std::string_view text) {
  // Told on the terminal too, each time it is raised: a station on a display nobody watches
  // still leaves the whole story in its log.
  std::cerr << "tarnwick: " << MessageLine(text) << std::endl;
  if (messageBoxHook_) {
    messageBoxHook_(title, text);
    return;
  }
  // Shown, not waited for: the station goes on behind the box.
  warnings_.Show(ToWindowText(title), ToWindowText(text));
}

void MainWindow::Report(std::string_view text) {
  std::cerr << "tarnwick: " << MessageLine(text) << std::endl;
}

}  // namespace tarnwick
