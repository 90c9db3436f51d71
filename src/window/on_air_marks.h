// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;

namespace tarnwick {

class MainWindow;
class Transmitter;
struct StationState;

// What the station is doing that the layout shows only by greyed buttons: on the air, and for
// how long, with the characters going out; recording, and how much. They stand in the right-hand
// corner of the menu bar, where nothing of the layout is, so that no control moves: a red "ON
// AIR 2:05" with the last characters sent, the one on the air now last, and "Recording 1 min 12
// s (195 blocks)". While on the air the text still to be sent is drawn red in the transmit box.
class OnAirMarks : public QWidget {
 public:
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

  // Made in the window's menu bar; looks at the station's state every kLookMs. `now` counts the
  // time on the air (the steady clock unless a test gives another).
  OnAirMarks(MainWindow& window, const StationState& state, const Transmitter& transmitter,
             SteadyNow now = nullptr);

  static constexpr int kLookMs = 500;
  // The most characters sent shown beside the timer.
  static constexpr int kSentShown = 12;

  // Looks at the state now and shows what it finds.
  void Look();
  // What is shown, empty where nothing is.
  QString OnAirText() const;
  QString SentText() const;
  QString RecordingText() const;

 private:
  void ShowOnAir(bool onAir);
  static void Show(QLabel* label, const QString& text);

  MainWindow& window_;
  const StationState& state_;
  const Transmitter& transmitter_;
  SteadyNow now_;
  QLabel* onAir_ = nullptr;
  QLabel* sent_ = nullptr;
  QLabel* recording_ = nullptr;
  QTimer look_;
  std::optional<std::chrono::steady_clock::time_point> onAirSince_;
};

}  // namespace tarnwick
