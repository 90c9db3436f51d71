// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The station's window as plain data: every component's kind, parent, place, size, caption and
// state at start, the slider ranges, the radio items, the colours, the text limits, the timer
// intervals and the tab order. The Qt window is built from these tables and the window in
// memory (memory_controls.h) starts from them, so the two cannot start differently.
//
// No Qt here: the tables are read by code that builds without a windowing toolkit.

#include <optional>
#include <span>
#include <string_view>

#include "base/rgb.h"
#include "controls/component.h"

namespace tarnwick {

enum class ComponentKind {
  Window,
  MenuBar,
  OpenDialog,
  Image,
  Label,
  Edit,  // single-line text box
  Memo,  // multi-line text box
  Button,
  OkButton,
  CancelButton,
  RadioGroup,
  Slider,
  Panel,
  Timer,
  MenuItem,
};

namespace layout {

using C = Component;
using K = ComponentKind;

// The content area below the menu bar; a smaller window scrolls over it.
inline constexpr int kContentWidth = 633;
inline constexpr int kContentHeight = 409;
// The window's font: 8 points, 13 pixels from line to line.
inline constexpr int kFontPointSize = 8;
inline constexpr int kLineHeight = 13;

// Colours the window names. The active-title colour stands for the system's colour of an
// active window's title bar, behind the white titles of two panels.
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kActiveTitle{0, 0, 128};

// One component. Places are in pixels from the top-left corner of the parent: of the content
// area for the window's own components, of the panel for a panel's. The window's own place is
// its restored place and outer size; menu items, timers and the dialog have none. `caption` is
// the caption, or the first text of a text box.
struct ComponentLayout {
  Component component;
  ComponentKind kind;
  Component parent;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string_view caption = {};
  bool shown = true;
  bool enabled = true;
};

// In the order the windowed controls are stacked: one listed later lies on top of an earlier
// one it overlaps. Labels and images lie beneath every windowed control of their parent.
// Menu items stand under their menu in this order.
inline constexpr ComponentLayout kComponents[] = {
    // clang-format off
    {C::Form1, K::Window, C::Form1, 130, 95, 450, 368, "Halvaren Tarnwick Program (V1.2)"},
    {C::MainMenu1, K::MenuBar, C::Form1},
    {C::OpenDialog1, K::OpenDialog, C::Form1},

    // The receive displays.
    {C::Image2, K::Image, C::Form1, 8, 56, 521, 280},
    {C::Image1, K::Image, C::Form1, 24, 56, 521, 280, "", false},
    {C::Image3, K::Image, C::Form1, 598, 72, 30, 256},
    {C::Label5, K::Label, C::Form1, 559, 64, 32, 13, "Label5"},
    {C::Label6, K::Label, C::Form1, 559, 312, 32, 13, "Label6"},
    {C::Label7, K::Label, C::Form1, 546, 96, 49, 57, "I/P Level"},
    {C::Label1, K::Label, C::Form1, 548, 160, 47, 17, "Sensitivity"},
    {C::Label2, K::Label, C::Form1, 576, 176, 20, 13, "Min."},
    {C::Label3, K::Label, C::Form1, 576, 208, 23, 13, "Max."},
    {C::TrackBar1, K::Slider, C::Form1, 544, 176, 33, 49},
    {C::Label46, K::Label, C::Form1, 544, 240, 47, 13, "Threshold"},
    {C::Label47, K::Label, C::Form1, 576, 256, 20, 13, "Min."},
    {C::Label48, K::Label, C::Form1, 576, 288, 23, 13, "Max."},
    {C::TrackBar3, K::Slider, C::Form1, 544, 256, 29, 49},

    // The transmit controls.
    {C::Memo1, K::Memo, C::Form1, 8, 336, 625, 41},
    {C::RadioGroup1, K::RadioGroup, C::Form1, 528, 0, 97, 57, "Speed"},
    {C::Label8, K::Label, C::Form1, 440, 16, 85, 13, "Send Buffer Index"},
    {C::Edit1, K::Edit, C::Form1, 456, 32, 57, 21},
    {C::Button4, K::Button, C::Form1, 8, 384, 73, 25, "Tx ON"},
    {C::Button5, K::Button, C::Form1, 80, 384, 73, 25, "Tx OFF"},
    {C::Button3, K::Button, C::Form1, 152, 384, 65, 25, "CW I/D"},
    {C::Button1, K::Button, C::Form1, 216, 384, 73, 25, "Tune Up On"},
    {C::Button2, K::Button, C::Form1, 288, 384, 73, 25, "Tune Up Off"},
    {C::Button6, K::Button, C::Form1, 360, 384, 65, 25, "CQ"},
    {C::Button7, K::Button, C::Form1, 424, 384, 73, 25, "Clear Tx Buf"},

    // Recording and the recording view.
    {C::Button8, K::Button, C::Form1, 496, 384, 65, 25, "Record"},
    {C::Button9, K::Button, C::Form1, 560, 384, 73, 25, "Close Record"},
    {C::Button10, K::Button, C::Form1, 152, 344, 75, 25, "Back to Main", false, false},
    {C::Button11, K::Button, C::Form1, 232, 344, 65, 25, "Waterfall", false},
    {C::Button12, K::Button, C::Form1, 304, 344, 67, 25, "Tarnwick", false, false},
    {C::TrackBar2, K::Slider, C::Form1, 472, 360, 150, 29, "", false, false},
    {C::Edit3, K::Edit, C::Form1, 552, 336, 57, 21, "", false, false},
    {C::Label35, K::Label, C::Form1, 477, 340, 59, 13, "Channel No."},

    // The Set-Up panel.
    {C::Panel1, K::Panel, C::Form1, 200, 64, 161, 265, "", false, false},
    {C::Label9, K::Label, C::Panel1, 8, 8, 87, 13, "SETUP OPTIONS"},
    {C::Label4, K::Label, C::Panel1, 25, 24, 64, 13, "Enter Callsign"},
    {C::Memo2, K::Memo, C::Panel1, 8, 40, 107, 17},
    {C::RadioGroup2, K::RadioGroup, C::Panel1, 8, 104, 121, 105, "PTT Function"},
    {C::BitBtn1, K::OkButton, C::Panel1, 9, 232, 65, 25, "OK"},
    {C::BitBtn2, K::CancelButton, C::Panel1, 81, 232, 65, 25, "Cancel"},

    // The keyed-ident notice.
    {C::Panel2, K::Panel, C::Form1, 32, 224, 225, 41, "Panel2", false},
    {C::Edit2, K::Edit, C::Panel2, 24, 9, 169, 21, " Sending CW Ident. Please Wait"},

    // The recording view's notice and band numbers.
    {C::Panel3, K::Panel, C::Form1, 16, 80, 185, 105, "Calculating...Please Wait", false},
    {C::Panel4, K::Panel, C::Form1, 0, 56, 20, 278, "", false},
    {C::Label10, K::Label, C::Panel4, 1, 1, 18, 11, "1"},
    {C::Label11, K::Label, C::Panel4, 1, 12, 18, 11, "2"},
    {C::Label12, K::Label, C::Panel4, 1, 23, 18, 11, "3"},
    {C::Label13, K::Label, C::Panel4, 1, 34, 18, 11, "4"},
    {C::Label14, K::Label, C::Panel4, 1, 45, 18, 11, "5"},
    {C::Label15, K::Label, C::Panel4, 1, 56, 18, 11, "6"},
    {C::Label16, K::Label, C::Panel4, 1, 67, 18, 11, "7"},
    {C::Label17, K::Label, C::Panel4, 1, 78, 18, 11, "8"},
    {C::Label18, K::Label, C::Panel4, 1, 89, 18, 11, "9"},
    {C::Label19, K::Label, C::Panel4, 1, 100, 18, 11, "10"},
    {C::Label20, K::Label, C::Panel4, 1, 111, 18, 11, "11"},
    {C::Label21, K::Label, C::Panel4, 1, 122, 18, 11, "12"},
    {C::Label22, K::Label, C::Panel4, 1, 133, 18, 11, "13"},
    {C::Label23, K::Label, C::Panel4, 1, 144, 18, 11, "14"},
    {C::Label24, K::Label, C::Panel4, 1, 155, 18, 11, "15"},
    {C::Label25, K::Label, C::Panel4, 1, 166, 18, 11, "16"},
    {C::Label26, K::Label, C::Panel4, 1, 177, 18, 11, "17"},
    {C::Label27, K::Label, C::Panel4, 1, 188, 18, 11, "18"},
    {C::Label28, K::Label, C::Panel4, 1, 199, 18, 11, "19"},
    {C::Label29, K::Label, C::Panel4, 1, 210, 18, 11, "20"},
    {C::Label30, K::Label, C::Panel4, 1, 221, 18, 11, "21"},
    {C::Label31, K::Label, C::Panel4, 1, 232, 18, 11, "22"},
    {C::Label32, K::Label, C::Panel4, 1, 243, 18, 1, "23"},  // a one-pixel sliver
    {C::Label33, K::Label, C::Panel4, 1, 244, 18, 11, "23"},
    {C::Label34, K::Label, C::Panel4, 1, 255, 18, 11, "24"},
    {C::Label50, K::Label, C::Panel4, 1, 266, 18, 11, "25"},
    {C::Label49, K::Label, C::Panel4, 8, 276, 38, 13, "Label49"},

    // The date and time entry of the schedule.
    {C::Panel5, K::Panel, C::Form1, 352, 112, 169, 201, "", false, false},
    {C::Label36, K::Label, C::Panel5, 9, 9, 3, 13},
    {C::Label37, K::Label, C::Panel5, 9, 25, 23, 13, "Date"},
    {C::Label38, K::Label, C::Panel5, 9, 49, 99, 13, "DD  /   MM  /  YYYY"},
    {C::Edit4, K::Edit, C::Panel5, 9, 65, 25, 21},
    {C::Edit5, K::Edit, C::Panel5, 41, 65, 25, 21},
    {C::Edit6, K::Edit, C::Panel5, 73, 65, 33, 21},
    {C::Label39, K::Label, C::Panel5, 9, 97, 23, 13, "Time"},
    {C::Label40, K::Label, C::Panel5, 9, 121, 51, 13, "HH  /  MM"},
    {C::Edit7, K::Edit, C::Panel5, 9, 137, 25, 21},
    {C::Edit8, K::Edit, C::Panel5, 41, 137, 25, 21},
    {C::BitBtn4, K::OkButton, C::Panel5, 9, 169, 75, 25, "OK"},
    {C::BitBtn3, K::CancelButton, C::Panel5, 89, 169, 75, 25, "Cancel"},

    // The set schedule times.
    {C::Panel6, K::Panel, C::Form1, 0, 0, 401, 49, "", false, false},
    {C::Label41, K::Label, C::Panel6, 8, 8, 55, 13, "Record On "},
    {C::Edit9, K::Edit, C::Panel6, 64, 3, 121, 21},
    {C::Label42, K::Label, C::Panel6, 8, 32, 55, 13, "Record Off "},
    {C::Edit10, K::Edit, C::Panel6, 64, 25, 121, 21},
    {C::Label43, K::Label, C::Panel6, 197, 8, 57, 13, "Beacon On "},
    {C::Edit11, K::Edit, C::Panel6, 269, 3, 121, 21},
    {C::Label44, K::Label, C::Panel6, 197, 32, 54, 13, "Beacon Off"},
    {C::Edit12, K::Edit, C::Panel6, 269, 25, 121, 21},

    // The beacon text entry, and below its OK how often the beacon goes out again (the panel
    // grew downwards for that row, so the text, its caption and the OK keep their places).
    {C::Panel7, K::Panel, C::Form1, 344, 184, 185, 97, "", false, false},
    {C::Label45, K::Label, C::Panel7, 6, 0, 97, 13, "Enter Beacon Text"},
    {C::Edit13, K::Edit, C::Panel7, 8, 16, 175, 21},
    {C::BitBtn5, K::OkButton, C::Panel7, 54, 40, 75, 25, "OK"},
    {C::Label51, K::Label, C::Panel7, 6, 74, 57, 13, "Again every"},
    {C::Edit14, K::Edit, C::Panel7, 66, 70, 33, 21},
    {C::Label52, K::Label, C::Panel7, 104, 74, 41, 13, "minutes"},

    // The menu bar: no shortcut keys; "&" marks the underlined access letter.
    {C::SendFile1, K::MenuItem, C::MainMenu1, 0, 0, 0, 0, "File"},
    {C::SendFile2, K::MenuItem, C::SendFile1, 0, 0, 0, 0, "&Send File"},
    {C::Exit1, K::MenuItem, C::SendFile1, 0, 0, 0, 0, "E&xit"},
    {C::SetUp1, K::MenuItem, C::MainMenu1, 0, 0, 0, 0, "Set Up"},
    {C::Recording1, K::MenuItem, C::MainMenu1, 0, 0, 0, 0, "Recording"},
    {C::SetUpRecording1, K::MenuItem, C::Recording1, 0, 0, 0, 0, "Set Up Recording Start Time"},
    {C::SetUpRecordingStopTime1, K::MenuItem, C::Recording1, 0, 0, 0, 0, "Set Up Recording Stop Time"},
    {C::PlayRecording1, K::MenuItem, C::Recording1, 0, 0, 0, 0, "Play Recording"},
    {C::Beaconing1, K::MenuItem, C::MainMenu1, 0, 0, 0, 0, "Beaconing"},
    {C::SetUPBeaconStartTime1, K::MenuItem, C::Beaconing1, 0, 0, 0, 0, "Set Up Beacon Start Time"},
    {C::SetUpBeaconStopTime1, K::MenuItem, C::Beaconing1, 0, 0, 0, 0, "Set Up Beacon Stop Time"},

    // The timers, all stopped at start.
    {C::Timer1, K::Timer, C::Form1, 0, 0, 0, 0, "", true, false},
    {C::Timer2, K::Timer, C::Form1, 0, 0, 0, 0, "", true, false},
    {C::Timer3, K::Timer, C::Form1, 0, 0, 0, 0, "", true, false},
    {C::Timer4, K::Timer, C::Form1, 0, 0, 0, 0, "", true, false},
    {C::Timer5, K::Timer, C::Form1, 0, 0, 0, 0, "", true, false},
    {C::Timer6, K::Timer, C::Form1, 0, 0, 0, 0, "", true, false},
    // clang-format on
};

struct TimerLayout {
  Component timer;
  int intervalMs;
  // Fires on the millisecond and keeps its pace over many intervals, where a coarse timer
  // may be a few percent late each time.
  bool precise = false;
};

inline constexpr TimerLayout kTimers[] = {
    {C::Timer1, 150},       // end of the overload flash: long enough for the eye
    {C::Timer2, 2},         // receive poll
    {C::Timer3, 67, true},  // keyed ident ticks: the Morse speed on the air
    {C::Timer4, 10000},     // schedule poll
    {C::Timer5, 7000},      // Tx OFF after a beacon's closing ident
    {C::Timer6, 1000},      // automatic ident count
};

// The receive poll is woken by the capture hand-over of each block instead of ticking on a
// clock: an idle station would otherwise wake 500 times a second to find nothing. Enabled or
// not, it keeps its meaning; its interval is how soon it looks after being enabled.
inline constexpr Component kHandOverTimer = C::Timer2;

// Sliders: vertical ones have their minimum at the top and their ticks on the right,
// horizontal ones their ticks below.
struct SliderLayout {
  Component slider;
  bool vertical;
  int minimum;
  int maximum;
  int position;
  int tickInterval;
};

inline constexpr SliderLayout kSliders[] = {
    {C::TrackBar1, true, 1, 100, 10, 1},   // Sensitivity: a tick at every position
    {C::TrackBar3, true, 0, 100, 0, 100},  // Threshold: ticks only at the two ends
    {C::TrackBar2, false, 1, 25, 13, 1},   // band of the recording's Hell picture
};

// What the window shows beyond its components, for the operator's eye alone: no handler and no
// operation of the station refers to them. Each stands in a gap of the layout, so that no
// component moves or is covered.
struct MarkLayout {
  int x;
  int y;
  int width;
  int height;
};

// Each vertical slider's position as a number, between its "Min." and "Max." captions.
struct SliderReadoutLayout {
  Component slider;
  MarkLayout place;
};

inline constexpr SliderReadoutLayout kSliderReadouts[] = {
    {C::TrackBar1, {577, 192, 21, 13}},  // Sensitivity
    {C::TrackBar3, {577, 272, 21, 13}},  // Threshold
};

// The numbers of the ten Hell channels of Image2, in the gap between the picture and the
// sliders, each level with the middle of its channel's 28 rows (channel 0 at the top).
inline constexpr int kChannelMarkCount = 10;
constexpr MarkLayout ChannelMarkOf(int channel) {
  return {530, 56 + 28 * channel + 7, 13, 13};
}

// The rig's dial frequency and the radio frequencies of the Hell channels and the strip, above
// the Hell display, shown while a rig tells its dial.
inline constexpr MarkLayout kDialMark = {8, 20, 420, 32};

// The deep view, chosen from the View menu, in the Hell display's place: its picture exactly
// where Image2 is, half of its 80 lines at a time (7 rows a line, so 40 lines in 280); the
// scroll bar over the band in the gap to the left of the picture, which only the recording
// view's band numbers use; and the numbers of every fourth line shown, in the channel numbers'
// places and spacing, each level with the middle of its line.
inline constexpr MarkLayout kDeepPicture = {8, 56, 521, 280};
inline constexpr MarkLayout kDeepScroll = {0, 56, 8, 280};
inline constexpr int kDeepLineMarkCount = 10;
constexpr MarkLayout DeepLineMarkOf(int mark) {
  return {530, 56 + 28 * mark + 11, 13, 13};
}

// The system clock's word, in the strip at the top between the schedule's times and the speed,
// shown while the clock is not to be trusted with the pictures' and the schedule's times.
inline constexpr MarkLayout kClockMark = {402, 0, 124, 16};

// The input's noise level and the station's word on it, in the lower half of the overload lamp
// (Label7), which its caption leaves empty: in pixels of the lamp, it shows and hides with it.
inline constexpr MarkLayout kLevelMark = {0, 26, 49, 28};

inline constexpr std::string_view kSpeedItems[] = {"2 Chars/min", "1Char/min", "0.5 Char/min"};
inline constexpr std::string_view kPortItems[] = {"COM1", "COM2", "COM3", "COM4", "NONE"};

// Radio groups: one column of exclusive items; -1 selects none.
struct RadioGroupLayout {
  Component group;
  std::span<const std::string_view> items;
  int selected;
};

inline constexpr RadioGroupLayout kRadioGroups[] = {
    {C::RadioGroup1, kSpeedItems, 0},
    {C::RadioGroup2, kPortItems, -1},
};

// Colours of their own; every other component shows the system's colours.
struct ColourLayout {
  Component component;
  std::optional<Rgb> background;
  std::optional<Rgb> text;
};

inline constexpr ColourLayout kColours[] = {
    {C::Label7, kLampGreen, std::nullopt},  // the input overload lamp
    {C::Label1, std::nullopt, kBlack},
    {C::Label9, kActiveTitle, kWhite},
    {C::Panel3, kBlue, kWhite},
    {C::Panel4, kYellow, std::nullopt},
    {C::Label36, kActiveTitle, kWhite},
    {C::Label37, kBlue, kWhite},
    {C::Label38, kBlue, kWhite},
    {C::Label39, kBlue, kWhite},
    {C::Label40, kBlue, kWhite},
    {C::Label41, kBlue, kWhite},
    {C::Label42, kBlue, kWhite},
    {C::Label43, kBlue, kWhite},
    {C::Label44, kBlue, kWhite},
    {C::Label45, kBlue, kWhite},
    {C::Label51, kBlue, kWhite},
    {C::Label52, kBlue, kWhite},
};

// Text boxes that take at most so many characters.
struct TextLimit {
  Component box;
  int maxLength;
};

inline constexpr TextLimit kTextLimits[] = {
    {C::Edit4, 2},     // day
    {C::Edit5, 2},     // month
    {C::Edit6, 4},     // year
    {C::Edit7, 2},     // hour
    {C::Edit8, 2},     // minute
    {C::Edit13, 100},  // the beacon's text
    {C::Edit14, 4},    // minutes between the beacon's repeats
};

// Multi-line text boxes in which Enter does not break the line: the transmit text is one
// stream of characters, and Enter stays free for the OK button of a panel.
inline constexpr Component kMemosWithoutLineBreaks[] = {C::Memo1};

// The tab order of the window's own windowed controls; a panel stands for its own order.
inline constexpr Component kTabOrder[] = {
    C::Memo1,   C::Button1,  C::Button2,  C::Button3,     C::Button4,   C::Button5, C::TrackBar1,
    C::Button6, C::Button7,  C::Panel1,   C::RadioGroup1, C::Edit1,     C::Panel2,  C::Button8,
    C::Button9, C::Button10, C::Button11, C::Panel3,      C::Button12,  C::Panel4,  C::TrackBar2,
    C::Edit3,   C::Panel5,   C::Panel6,   C::Panel7,      C::TrackBar3,
};

inline constexpr Component kPanel1TabOrder[] = {C::BitBtn1, C::BitBtn2, C::Memo2, C::RadioGroup2};
inline constexpr Component kPanel2TabOrder[] = {C::Edit2};
inline constexpr Component kPanel5TabOrder[] = {C::BitBtn3, C::BitBtn4, C::Edit4, C::Edit5,
                                                C::Edit6,   C::Edit7,   C::Edit8};
inline constexpr Component kPanel6TabOrder[] = {C::Edit9, C::Edit10, C::Edit11, C::Edit12};
inline constexpr Component kPanel7TabOrder[] = {C::Edit13, C::Edit14, C::BitBtn5};

struct PanelTabOrder {
  Component panel;
  std::span<const Component> order;
};

inline constexpr PanelTabOrder kPanelTabOrders[] = {
    {C::Panel1, kPanel1TabOrder}, {C::Panel2, kPanel2TabOrder}, {C::Panel5, kPanel5TabOrder},
    {C::Panel6, kPanel6TabOrder}, {C::Panel7, kPanel7TabOrder},
};

// Look-ups. Every component has exactly one row in kComponents.
constexpr const ComponentLayout& LayoutOf(Component c) {
  for (const ComponentLayout& row : kComponents) {
    if (row.component == c) return row;
  }
  return kComponents[0];
}

constexpr ComponentKind KindOf(Component c) {
  return LayoutOf(c).kind;
}

constexpr bool IsTextBox(Component c) {
  const ComponentKind k = KindOf(c);
  return k == ComponentKind::Edit || k == ComponentKind::Memo;
}

// Components whose caption can be read and set: the window, labels, buttons, panels, radio
// groups and menu items.
constexpr bool HasCaption(Component c) {
  switch (KindOf(c)) {
    case ComponentKind::Window:
    case ComponentKind::Label:
    case ComponentKind::Button:
    case ComponentKind::OkButton:
    case ComponentKind::CancelButton:
    case ComponentKind::Panel:
    case ComponentKind::RadioGroup:
    case ComponentKind::MenuItem:
      return true;
    default:
      return false;
  }
}

constexpr const SliderLayout* SliderOf(Component c) {
  for (const SliderLayout& s : kSliders) {
    if (s.slider == c) return &s;
  }
  return nullptr;
}

constexpr const RadioGroupLayout* RadioGroupOf(Component c) {
  for (const RadioGroupLayout& g : kRadioGroups) {
    if (g.group == c) return &g;
  }
  return nullptr;
}

constexpr const ColourLayout* ColourOf(Component c) {
  for (const ColourLayout& colour : kColours) {
    if (colour.component == c) return &colour;
  }
  return nullptr;
}

// The most characters a text box takes, or 0 for no limit.
constexpr int MaxLengthOf(Component c) {
  for (const TextLimit& limit : kTextLimits) {
    if (limit.box == c) return limit.maxLength;
  }
  return 0;
}

}  // namespace layout
}  // namespace tarnwick
