// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QScreen>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "fakes/event_loop_wait.h"
#include "window/main_window.h"

namespace tarnwick::testing {

// One of the test platform's two screens, "4K" (3840 x 2160) and "laptop" (1280 x 800), from
// offscreen_screens.json; nullptr where the platform has no such screen.
inline QScreen* ScreenNamed(const char* name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == QLatin1String(name)) return screen;
  }
  return nullptr;
}

// Lets the event loop run for a moment: queued calls, paints and the like.
inline void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The real window, shown offscreen, with its message boxes and file dialog answered by the
// test instead of waiting for a person.
class ShownWindow {
 public:
  struct Box {
    std::string title;
    std::string text;
  };

  ShownWindow() {
    window.SetMessageBoxHook([this](std::string_view title, std::string_view text) {
      boxes.push_back(Box{std::string(title), std::string(text)});
    });
    window.SetFileChooserHook([this]() -> std::optional<std::string> {
      if (fileChoices.empty()) return std::nullopt;
      std::optional<std::string> choice = fileChoices.front();
      fileChoices.pop_front();
      return choice;
    });
  }
  void Show() {
    window.show();
    Settle();
  }

  MainWindow window;
  std::vector<Box> boxes;
  std::deque<std::optional<std::string>> fileChoices;
};

}  // namespace tarnwick::testing
