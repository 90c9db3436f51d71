// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/memory_controls.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "controls/message_line.h"
#include "controls/window_layout.h"

namespace tarnwick {

MemoryControls::MemoryControls() {
  for (const layout::ComponentLayout& row : layout::kComponents) {
    State& s = At(row.component);
    s.enabled = row.enabled;
    s.visible = row.shown;
    if (layout::IsTextBox(row.component)) {
      s.text = row.caption;
    } else {
      s.caption = row.caption;
    }
  }
  for (const layout::RadioGroupLayout& group : layout::kRadioGroups) {
    At(group.group).item = group.selected;
  }
  for (const layout::SliderLayout& slider : layout::kSliders) {
    At(slider.slider).position = slider.position;
  }
  for (const layout::ColourLayout& colour : layout::kColours) {
    if (colour.background) At(colour.component).colour = *colour.background;
  }
  // The transmit text box is first in the window's tab order.
  focus_ = Component::Memo1;
}

void MemoryControls::SetCaption(Component c, std::string_view text) {
  if (layout::HasCaption(c)) At(c).caption = text;
}

void MemoryControls::SetColour(Component c, Rgb colour) {
  const ComponentKind kind = layout::KindOf(c);
  if (kind == ComponentKind::Label || kind == ComponentKind::Panel) At(c).colour = colour;
}

void MemoryControls::Clear(Component c) {
  if (!layout::IsTextBox(c)) return;
  State& s = At(c);
  s.text.clear();
  s.selStart = 0;
  s.selLength = 0;
}

void MemoryControls::InsertText(Component c, std::string_view text) {
  if (!layout::IsTextBox(c)) return;
  State& s = At(c);
  s.text.erase(static_cast<std::size_t>(s.selStart), static_cast<std::size_t>(s.selLength));
  // A box with a limit takes what still fits.
  if (const int limit = layout::MaxLengthOf(c); limit > 0) {
    const std::size_t room =
        static_cast<std::size_t>(std::max(0, limit - static_cast<int>(s.text.size())));
    text = text.substr(0, std::min(room, text.size()));
  }
  s.text.insert(static_cast<std::size_t>(s.selStart), text);
  s.selStart += static_cast<int>(text.size());
  s.selLength = 0;
}

void MemoryControls::SetSelection(Component c, int start, int length) {
  if (!layout::IsTextBox(c)) return;
  State& s = At(c);
  const int size = static_cast<int>(s.text.size());
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  s.selStart = start;
  s.selLength = length;
}

std::string MemoryControls::SelectedText(Component c) const {
  const State& s = At(c);
  return s.text.substr(static_cast<std::size_t>(s.selStart), static_cast<std::size_t>(s.selLength));
}

void MemoryControls::CutSelection(Component c) {
  State& s = At(c);
  if (s.selLength == 0) return;
  s.text.erase(static_cast<std::size_t>(s.selStart), static_cast<std::size_t>(s.selLength));
  s.selLength = 0;
}

bool MemoryControls::LoadFromFile(Component c, const std::string& path) {
  if (!layout::IsTextBox(c)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // A text box keeps its lines, not the file's line ends: CR LF, a lone CR and a lone LF each
  // break the line once.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  State& s = At(c);
  s.text = lines;
  s.selStart = 0;
  s.selLength = 0;
  return true;
}

bool MemoryControls::SaveToFile(Component c, const std::string& path) {
  if (!layout::IsTextBox(c)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // Line breaks are written as CR LF; no line end follows the last line.
  for (char ch : At(c).text) {
    if (ch == '\n') out << '\r';
    out << ch;
  }
  out.close();
  return !out.fail();
}

void MemoryControls::GiveFocus(Component c) {
  for (Component at = c;; at = layout::LayoutOf(at).parent) {
    if (!At(at).visible || !At(at).enabled) return;
    if (at == Component::Form1) break;
  }
  focus_ = c;
}

void MemoryControls::SelectItem(Component c, int index) {
  const layout::RadioGroupLayout* group = layout::RadioGroupOf(c);
  if (group == nullptr) return;
  const int last = static_cast<int>(group->items.size()) - 1;
  At(c).item = index < 0 ? -1 : std::min(index, last);
}

void MemoryControls::SetPosition(Component c, int position) {
  const layout::SliderLayout* slider = layout::SliderOf(c);
  if (slider == nullptr) return;
  At(c).position = std::clamp(position, slider->minimum, slider->maximum);
}

void MemoryControls::MessageBox(std::string_view, std::string_view text) {
  if (echo_ != nullptr) *echo_ << echoPrefix_ << MessageLine(text) << "\n";
}

void MemoryControls::Report(std::string_view text) {
  if (echo_ != nullptr) *echo_ << echoPrefix_ << MessageLine(text) << "\n";
}

}  // namespace tarnwick
