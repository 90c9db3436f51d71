// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/pixel_surface.h"
#include "controls/component.h"
#include "controls/controls.h"
#include "controls/window_events.h"
#include "state/input_level.h"
#include "state/tuning.h"
#include "window/text_boxes/key_press.h"
#include "window/warning_boxes.h"

class QAction;
class QFileDialog;
class QMenu;
class QScrollArea;

class QLabel;

namespace tarnwick {

class DeepHellPanel;
class GrownFileIcons;
class ImageView;

// The station's one window, `Form1`: every component at its fixed pixel place (window_layout.h),
// the menu, the six timers and the open-file dialog. It is the station's Controls, and it hands
// each event of a component to the handler installed for it (see handler_table.h).
class MainWindow : public QMainWindow, public Controls {
 public:
  MainWindow();
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Controls.
  void SetEnabled(Component c, bool enabled) override;
  bool IsEnabled(Component c) const override;
  void SetVisible(Component c, bool visible) override;
  bool IsVisible(Component c) const override;
  void SetCaption(Component c, std::string_view text) override;
  std::string Caption(Component c) const override;
  void SetColour(Component c, Rgb colour) override;
  Rgb Colour(Component c) const override;
  void Clear(Component c) override;
  void InsertText(Component c, std::string_view text) override;
  int TextLength(Component c) const override;
  std::string Text(Component c) const override;
  void SetSelection(Component c, int start, int length) override;
  int SelectionStart(Component c) const override;
  int SelectionLength(Component c) const override;
  std::string SelectedText(Component c) const override;
  void CutSelection(Component c) override;
  bool LoadFromFile(Component c, const std::string& path) override;
  bool SaveToFile(Component c, const std::string& path) override;
  void GiveFocus(Component c) override;
  std::optional<Component> FocusedControl() const override;
  int SelectedItem(Component c) const override;
  void SelectItem(Component c, int index) override;
  int Position(Component c) const override;
  void SetPosition(Component c, int position) override;
  void RepaintNow(Component c) override;
  void Invalidate() override;
  void CloseWindow() override;
  std::optional<std::string> ChooseFile(Component dialog) override;
  void MessageBox(std::string_view title, std::string_view text) override;
  void Report(std::string_view text) override;

  // Events. Installs the handler of one event of one component, replacing any before it.
  // False when the component has no such event. The window's activation is handled once, on
  // its first activation or first showing, whichever comes first.
  bool OnEvent(Component c, WindowEvent event, std::function<void()> handler);
  bool OnKeyPress(Component c, KeyPressHandler handler);

  // The zoom of the whole layout, fonts, places and pictures together: a fixed factor (1 shows
  // the layout's own pixels, and a smaller window scrolls), or, with nullopt, whatever fits the
  // window, recomputed whenever it is resized.
  // A fixed zoom too large for the screen is capped at what fits it, and the cap said once on
  // stderr.
  void SetZoom(std::optional<double> fixed);
  double Zoom() const { return zoom_; }
  // The zoom at which the layout's text is as large as the desktop's own.
  double DesktopZoom() const;
  // The size inside its frame that the window takes when it is restored: the layout's own
  // outer size at a fixed zoom of 1; otherwise the whole layout and menu bar at the fixed zoom
  // or, fitting the window, at the desktop's zoom, as far as the screen holds them.
  QSize RestoredSize() const;

  // Shows a pixel surface of the station in an image component (nullptr shows nothing). The
  // window redraws what has changed after each handler, at most once every kRefreshMs (a
  // handler within that time is shown when it ends), and at once on RepaintNow.
  void AttachSurface(Component image, const PixelSurface* surface);
  static constexpr int kRefreshMs = 50;
  // With nothing happening the images are still looked at this often, for a surface painted
  // outside the window's handlers.
  static constexpr int kIdleRefreshMs = 500;

  // The capture hand-over's wake of the receive poll (layout::kHandOverTimer): its event runs
  // now when the poll is enabled, and not at all when it is off. Window's thread only.
  void WakeHandOverTimer();

  // The warning boxes shown and still open.
  const WarningBoxes& Warnings() const { return warnings_; }

  // For tests, which run without anyone to close a modal dialog: when set, a message box or the
  // open-file dialog is answered by the hook instead of being shown.
  using MessageBoxHook = std::function<void(std::string_view title, std::string_view text)>;
  using FileChooserHook = std::function<std::optional<std::string>()>;
  void SetMessageBoxHook(MessageBoxHook hook) { messageBoxHook_ = std::move(hook); }
  void SetFileChooserHook(FileChooserHook hook) { fileChooserHook_ = std::move(hook); }

  // The Qt objects behind a component (nullptr where it has none of that kind).
  QWidget* WidgetOf(Component c) const { return At(c).widget; }
  QAction* ActionOf(Component c) const { return At(c).action; }
  QTimer* TimerOf(Component c) const { return At(c).timer; }
  ImageView* ImageOf(Component c) const;
  QScrollArea* ContentScrollArea() const { return scrollArea_; }
  // The open-file dialog of Send File, built when first asked for.
  QFileDialog* OpenDialog();
  QWidget* Content() const { return content_; }
  // File, "PTT and Sound Devices...": opens the dialog the station wires to it. Enabled as Set
  // Up is, so never on the air.
  QAction* PttDialogAction() const { return pttDialogAction_; }
  // File, "Set-Up Assistant...": the callsign, the PTT and the sound devices, page by page, as
  // offered at a first start. Enabled as Set Up is.
  QAction* SetUpAssistantAction() const { return setUpAssistantAction_; }
  // The rig's dial frequency put right by the dial offset, with the radio frequencies (upper
  // sideband: dial plus audio) of the Hell channels and the strip, and the channels' audio
  // frequencies put right for the sound card's clock; a dial not known hides it and brings back
  // the channels' audio frequencies.
  void ShowTuning(const Tuning& tuning);
  // The input's noise level and the station's word on it in the overload lamp, with what to do
  // about it in the lamp's tooltip; nothing while it is not yet known.
  void ShowInputLevel(const InputLevelReading& reading, int sensitivity);
  // The system clock's word in the strip at the top: `note` a few words, `line` the whole story
  // in its tooltip; an empty note hides it.
  void ShowClockNote(const std::string& note, const std::string& line);

  // The View menu (main_window_deep.cpp): "Deep View", which shows the deep view in the Hell
  // display's place, and "Automatic Contrast" of the ten channels. Both checkable; the station
  // wires what they do, and the window shows what it is told.
  QAction* DeepViewAction() const { return deepViewAction_; }
  QAction* AutomaticContrastAction() const { return automaticContrastAction_; }
  DeepHellPanel* DeepPanel() const { return deepPanel_; }
  // The deep view in the Hell display's place (true), or the ten channels; the View menu's
  // items checked to match. The deep view shows only where the Hell display would.
  void ShowDeepView(bool on);
  void ShowAutomaticContrast(bool on);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What stands behind one component. Components with no Qt object of their own (the dialog)
  // keep their flags here.
  struct Part {
    QWidget* widget = nullptr;
    QAction* action = nullptr;
    QMenu* menu = nullptr;
    QTimer* timer = nullptr;
    bool enabled = true;
    bool shown = true;
  };

  // Building, in main_window_build.cpp.
  void BuildComponents();
  void BuildMenuItem(Component c, Component parent, std::string_view caption, bool hasItems);
  void BuildTimer(Component c);
  // Each caption drawn small enough to stand inside its place, at the zoom of the moment.
  void FitClockNote();
  void FitCaptions();
  void FitLabel(Component c);
  void FitButton(Component c);
  void FitField(Component c);
  // What the window shows beyond its components (window_layout.h): a label placed in layout
  // pixels, zoomed with the rest.
  struct Mark {
    QWidget* widget;
    int x;
    int y;
    int width;
    int height;
  };

  // Zoom, in main_window_zoom.cpp.
  void ApplyZoom(double zoom);
  double FixedZoomOnScreen();
  void FitZoom();
  void ApplyTextZoom(double zoom);
  void FitOpenDialog();
  // The file dialog's icons, its places' list and its columns, grown with its text.
  static void GrowOpenDialogParts(QFileDialog& dialog, double grow);
  // The icons of buttons and lists at the desktop's size.
  static constexpr int kDesktopIconPixels = 16;
  // The file dialog's buttons at the desktop's size, as the dialog's own description has them.
  static constexpr int kDialogButtonPixels = 22;
  double ZoomToFit(QSize room) const;
  QSize MaximisedInside() const;
  QFont MenuFont(double zoom) const;
  int MenuBarHeight(double zoom) const;
  int Scaled(int pixels) const;
  void SizeRestoredFrame();
  // Marks and the About box, in main_window_marks.cpp.
  void BuildMarks();
  void BuildAboutItem();
  void BuildPttDialogItem();
  void BuildDeepView();
  void ShowAbout();
  bool ShowChannelTip(const QPoint& at, const QPoint& globalAt);
  void ShowChannelTip(int channel, QWidget* pointedAt, const QPoint& globalAt);
  void FollowHellDisplay();
  void ApplyColours();
  void StackLabelsBeneath();
  void LayLabelsUnderPictures();
  bool LiesUnderAPicture(Component label) const;
  void SetTabOrder();
  void ConnectEvents();

  Part& At(Component c) { return parts_[static_cast<size_t>(c)]; }
  const Part& At(Component c) const { return parts_[static_cast<size_t>(c)]; }
  std::optional<Component> ComponentOfWidget(const QWidget* widget) const;
  QWidget* TextBox(Component c) const;
  void Dispatch(Component c, WindowEvent event);
  void ScheduleFirstActivation();
  bool PressPanelButton(bool okButton);
  void RefreshImages();
  void RefreshSoon();
  bool CoveredByDeepView(Component image) const;

  std::array<Part, kComponentCount> parts_{};
  std::array<std::array<std::function<void()>, kWindowEventCount>, kComponentCount> handlers_{};
  QScrollArea* scrollArea_ = nullptr;
  QWidget* content_ = nullptr;
  QFileDialog* openDialog_ = nullptr;
  QSize openDialogSize_;                       // its size at the desktop's own text size
  std::unique_ptr<GrownFileIcons> fileIcons_;  // the dialog's, which goes before them
  QTimer refresh_;
  QElapsedTimer sinceRefresh_;  // since the images were last looked at
  bool activationScheduled_ = false;
  std::optional<double> fixedZoom_ = 1.0;
  double zoom_ = 1.0;
  bool restoredFrameSized_ = false;
  double cappedZoomTold_ = 0.0;  // the fixed zoom whose cap was last said on stderr
  std::vector<Mark> marks_;
  std::vector<QWidget*> channelMarks_;
  QLabel* dialMark_ = nullptr;
  QLabel* clockMark_ = nullptr;
  QLabel* levelMark_ = nullptr;
  QAction* pttDialogAction_ = nullptr;
  DeepHellPanel* deepPanel_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QAction* deepViewAction_ = nullptr;
  QAction* automaticContrastAction_ = nullptr;
  bool deepViewShown_ = false;
  QAction* setUpAssistantAction_ = nullptr;
  Tuning tuning_{};
  WarningBoxes warnings_;
  MessageBoxHook messageBoxHook_;
  FileChooserHook fileChooserHook_;
};

}  // namespace tarnwick
