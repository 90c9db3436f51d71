// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which handler of the station serves each event of the window: one row per event, read
// against the window's list of events and their handlers. A handler is a member of the station
// named after its component and event; a row is added here when its handler is built.

#include <array>
#include <functional>

#include "controls/component.h"
#include "controls/window_events.h"
#include "window/handler_guard.h"
#include "window/main_window.h"
#include "window/ptt_dialog.h"

namespace tarnwick {

class Station;

// One event and the member of `Target` that serves it: `handler` for every event but a key
// press, `keyHandler` for a key press (it returns the character to type instead).
template <class Target>
struct HandlerEntry {
  Component component;
  WindowEvent event;
  void (Target::*handler)() = nullptr;
  char (Target::*keyHandler)(char) const = nullptr;
};

// The table, for the station or for anything with the same handlers (a test's spy).
template <class Target>
constexpr auto HandlerTable() {
  using C = Component;
  using E = WindowEvent;
  using T = Target;
  return std::to_array<HandlerEntry<T>>({
      // Start-up and the end.
      {C::Form1, E::Activate, &T::FormActivate},
      {C::Exit1, E::MenuClick, &T::Exit1Click},
      // Receive.
      {C::Timer2, E::Timer, &T::Timer2Timer},
      {C::Timer1, E::Timer, &T::Timer1Timer},
      {C::TrackBar1, E::PositionChanged, &T::TrackBar1Change},
      {C::TrackBar3, E::PositionChanged, &T::TrackBar3Change},
      // Transmit.
      {C::RadioGroup1, E::ItemClicked, &T::RadioGroup1Click},
      {C::Memo1, E::KeyPress, nullptr, &T::Memo1KeyPress},
      {C::Button4, E::Click, &T::Button4Click},
      {C::Button5, E::Click, &T::Button5Click},
      {C::Button1, E::Click, &T::Button1Click},
      {C::Button2, E::Click, &T::Button2Click},
      {C::Button6, E::Click, &T::Button6Click},
      {C::Button7, E::Click, &T::Button7Click},
      {C::SendFile2, E::MenuClick, &T::SendFile2Click},
      // Recording and the recording view.
      {C::Button8, E::Click, &T::Button8Click},
      {C::Button9, E::Click, &T::Button9Click},
      {C::PlayRecording1, E::MenuClick, &T::PlayRecording1Click},
      {C::Button10, E::Click, &T::Button10Click},
      {C::Button11, E::Click, &T::Button11Click},
      {C::Button12, E::Click, &T::Button12Click},
      {C::TrackBar2, E::PositionChanged, &T::TrackBar2Change},
      // Set-Up panel.
      {C::SetUp1, E::MenuClick, &T::SetUp1Click},
      {C::BitBtn1, E::Click, &T::BitBtn1Click},
      {C::BitBtn2, E::Click, &T::BitBtn2Click},
      {C::Memo2, E::KeyPress, nullptr, &T::Memo2KeyPress},
      // Morse identification.
      {C::Button3, E::Click, &T::Button3Click},
      {C::Timer3, E::Timer, &T::Timer3Timer},
      {C::Timer5, E::Timer, &T::Timer5Timer},
      {C::Timer6, E::Timer, &T::Timer6Timer},
      // Schedule.
      {C::SetUpRecording1, E::MenuClick, &T::SetUpRecording1Click},
      {C::SetUpRecordingStopTime1, E::MenuClick, &T::SetUpRecordingStopTime1Click},
      {C::SetUPBeaconStartTime1, E::MenuClick, &T::SetUPBeaconStartTime1Click},
      {C::SetUpBeaconStopTime1, E::MenuClick, &T::SetUpBeaconStopTime1Click},
      {C::BitBtn4, E::Click, &T::BitBtn4Click},
      {C::BitBtn3, E::Click, &T::BitBtn3Click},
      {C::Edit13, E::KeyPress, nullptr, &T::Edit13KeyPress},
      {C::BitBtn5, E::Click, &T::BitBtn5Click},
      {C::Timer4, E::Timer, &T::Timer4Timer},
  });
}

// Installs every handler of the table in the window, bound to `target`, which must outlive
// the window's events. An error escaping a handler is shown and the station goes on; a key
// whose handler failed is typed as it was pressed.
template <class Target>
void WireHandlers(MainWindow& window, Target& target) {
  for (const HandlerEntry<Target>& entry : HandlerTable<Target>()) {
    if (entry.event == WindowEvent::KeyPress) {
      window.OnKeyPress(entry.component, [&window, &target, h = entry.keyHandler](char key) {
        char typed = key;
        RunGuarded(window, [&] { typed = (target.*h)(key); });
        return typed;
      });
    } else {
      window.OnEvent(entry.component, entry.event, [&window, &target, h = entry.handler] {
        RunGuarded(window, [&] { (target.*h)(); });
      });
    }
  }
}

// The station's handlers in the window, its pictures in the window's images, its tuning (the
// dial put right) in the frequencies the window shows, and its input's level in the overload
// lamp.
void WireStation(MainWindow& window, Station& station);
// The View menu's choices on the station, and the deep view's picture in its panel (a part of
// WireStation).
void WireDisplayChoices(MainWindow& window, Station& station);

// File, "PTT and Sound Devices...": the dialog on the station, offering what `presentLists`
// finds when it opens (the serial ports and the sound devices present then).
void WirePttDialog(MainWindow& window, Station& station,
                   std::function<PttDialogLists()> presentLists);

}  // namespace tarnwick
