#include "fakes/fake_controls.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tarnwick::testing {

FakeControls::FakeControls() {
  using C = Component;
  for (C c : {C::Timer1, C::Timer2, C::Timer3, C::Timer4, C::Timer5, C::Timer6, C::Button10,
              C::Button12, C::TrackBar2, C::Edit3, C::Panel1, C::Panel5, C::Panel6, C::Panel7}) {
    At(c).enabled = false;
  }
  for (C c : {C::Image1, C::Button10, C::Button11, C::Button12, C::TrackBar2, C::Edit3, C::Panel1,
              C::Panel2, C::Panel3, C::Panel4, C::Panel5, C::Panel6, C::Panel7}) {
    At(c).visible = false;
  }
  At(C::Form1).caption = "Halvaren Tarnwick Program (V1.2)";
  At(C::Label5).caption = "Label5";
  At(C::Label6).caption = "Label6";
  At(C::Label7).caption = "I/P Level";
  At(C::Label7).colour = kLampGreen;
  At(C::Edit2).text = " Sending CW Ident. Please Wait";
  At(C::RadioGroup1).item = 0;
  At(C::TrackBar1).position = 10;
  At(C::TrackBar2).position = 13;
  At(C::TrackBar3).position = 0;
  focus_ = C::Memo1;
}

void FakeControls::Clear(Component c) {
  State& s = At(c);
  s.text.clear();
  s.selStart = 0;
  s.selLength = 0;
}

void FakeControls::InsertText(Component c, std::string_view text) {
  State& s = At(c);
  s.text.replace(static_cast<size_t>(s.selStart), static_cast<size_t>(s.selLength), text);
  s.selStart += static_cast<int>(text.size());
  s.selLength = 0;
}

void FakeControls::SetSelection(Component c, int start, int length) {
  State& s = At(c);
  const int size = static_cast<int>(s.text.size());
  start = std::clamp(start, 0, size);
  length = std::clamp(length, 0, size - start);
  s.selStart = start;
  s.selLength = length;
}

std::string FakeControls::SelectedText(Component c) const {
  const State& s = At(c);
  return s.text.substr(static_cast<size_t>(s.selStart), static_cast<size_t>(s.selLength));
}

void FakeControls::CutSelection(Component c) {
  State& s = At(c);
  if (s.selLength == 0) return;
  clipboard_ = SelectedText(c);
  s.text.erase(static_cast<size_t>(s.selStart), static_cast<size_t>(s.selLength));
  s.selLength = 0;
}

bool FakeControls::LoadFromFile(Component c, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A text box keeps its lines, not the file's line ends: a CR LF pair is one line break.
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  State& s = At(c);
  s.text = lines;
  s.selStart = 0;
  s.selLength = 0;
  return true;
}

bool FakeControls::SaveToFile(Component c, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << At(c).text;
  return static_cast<bool>(out);
}

std::optional<std::string> FakeControls::ChooseFile(Component) {
  if (fileChoices_.empty()) return std::nullopt;
  std::optional<std::string> choice = fileChoices_.front();
  fileChoices_.pop_front();
  return choice;
}

}  // namespace tarnwick::testing
