#include "transmitter/batch_controls.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tarnwick {

BatchControls::BatchControls() {
  // The window's starting state where the logic reads it: timers off, the first speed.
  for (Component c : {Component::Timer1, Component::Timer2, Component::Timer3, Component::Timer4,
                      Component::Timer5, Component::Timer6}) {
    At(c).enabled = false;
  }
  At(Component::RadioGroup1).item = 0;
  At(Component::TrackBar1).position = 10;
  At(Component::TrackBar2).position = 13;
  focus_ = Component::Memo1;
}

void BatchControls::Clear(Component c) {
  State& s = At(c);
  s.text.clear();
  s.selStart = 0;
  s.selLength = 0;
}

void BatchControls::InsertText(Component c, std::string_view text) {
  State& s = At(c);
  s.text.replace(static_cast<std::size_t>(s.selStart), static_cast<std::size_t>(s.selLength), text);
  s.selStart += static_cast<int>(text.size());
  s.selLength = 0;
}

void BatchControls::SetSelection(Component c, int start, int length) {
  State& s = At(c);
  const int size = static_cast<int>(s.text.size());
  s.selStart = std::clamp(start, 0, size);
  s.selLength = std::clamp(length, 0, size - s.selStart);
}

std::string BatchControls::SelectedText(Component c) const {
  const State& s = At(c);
  return s.text.substr(static_cast<std::size_t>(s.selStart), static_cast<std::size_t>(s.selLength));
}

void BatchControls::CutSelection(Component c) {
  State& s = At(c);
  if (s.selLength == 0) return;
  clipboard_ = SelectedText(c);
  s.text.erase(static_cast<std::size_t>(s.selStart), static_cast<std::size_t>(s.selLength));
  s.selLength = 0;
}

bool BatchControls::LoadFromFile(Component c, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // A text box holds lines, not the file's line ends: a CR LF pair is one line break.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  State& s = At(c);
  s.text = std::move(lines);
  s.selStart = 0;
  s.selLength = 0;
  return true;
}

bool BatchControls::SaveToFile(Component c, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << At(c).text;
  return static_cast<bool>(out);
}

}  // namespace tarnwick
