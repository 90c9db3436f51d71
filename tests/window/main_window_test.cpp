// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a person meets it: places, captions, menus, timers, keys, stacking, scrolling,
// the pictures, and the real message boxes and file dialog.
#include "window/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "controls/key_press.h"
#include "controls/window_layout.h"
#include "fakes/fake_station.h"
#include "ui_test_support.h"
#include "window/image_view.h"
#include "window/panel.h"
#include "window/radio_group.h"
#include "window/text_boxes/transmit_text_box.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::Settle;
using testing::ShownWindow;
using testing::WaitUntil;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { shown.Show(); }

  QWidget* Widget(Component c) { return window.WidgetOf(c); }
  void ShowPanel(Component panel) {
    window.SetVisible(panel, true);
    window.SetEnabled(panel, true);
  }
  // Counts the clicks of a button through the window's own event.
  int* CountClicks(Component button) {
    clicks.push_back(0);
    int* count = &clicks.back();
    window.OnEvent(button, WindowEvent::Click, [count] { ++*count; });
    return count;
  }

  ShownWindow shown;
  MainWindow& window = shown.window;
  std::deque<int> clicks;
};

TEST(WindowLayout, NamesEveryComponentOnceAndEveryParentBeforeItsChildren) {
  std::set<Component> seen;
  for (const layout::ComponentLayout& row : layout::kComponents) {
    EXPECT_TRUE(seen.insert(row.component).second) << "twice: " << NameOf(row.component);
    if (row.component != C::Form1) {
      EXPECT_TRUE(seen.count(row.parent)) << NameOf(row.component) << " before its parent";
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kComponentCount));
}

TEST_F(MainWindowTest, EveryComponentCarriesItsName) {
  for (int i = 0; i < kComponentCount; ++i) {
    const Component c = static_cast<Component>(i);
    const QString name = QString::fromLatin1(NameOf(c).data(), NameOf(c).size());
    const QObject* object = window.WidgetOf(c);
    if (object == nullptr) object = window.ActionOf(c);
    if (object == nullptr) object = window.TimerOf(c);
    if (object == nullptr && c == C::OpenDialog1) object = window.OpenDialog();
    ASSERT_NE(object, nullptr) << NameOf(c);
    EXPECT_EQ(object->objectName(), name);
  }
}

TEST_F(MainWindowTest, ComponentsStandAtTheirPlaces) {
  const struct {
    Component c;
    Component parent;
    QRect place;
  } cases[] = {
      {C::Image2, C::Form1, {8, 56, 521, 280}},     {C::Image1, C::Form1, {24, 56, 521, 280}},
      {C::Image3, C::Form1, {598, 72, 30, 256}},    {C::Memo1, C::Form1, {8, 336, 625, 41}},
      {C::Button4, C::Form1, {8, 384, 73, 25}},     {C::Button5, C::Form1, {80, 384, 73, 25}},
      {C::Button9, C::Form1, {560, 384, 73, 25}},   {C::RadioGroup1, C::Form1, {528, 0, 97, 57}},
      {C::TrackBar1, C::Form1, {544, 176, 33, 49}}, {C::TrackBar2, C::Form1, {472, 360, 150, 29}},
      {C::Panel1, C::Form1, {200, 64, 161, 265}},   {C::Label9, C::Panel1, {8, 8, 87, 13}},
      {C::Memo2, C::Panel1, {8, 40, 107, 17}},      {C::RadioGroup2, C::Panel1, {8, 104, 121, 105}},
      {C::BitBtn1, C::Panel1, {9, 232, 65, 25}},    {C::BitBtn2, C::Panel1, {81, 232, 65, 25}},
      {C::Panel4, C::Form1, {0, 56, 20, 278}},      {C::Label32, C::Panel4, {1, 243, 18, 1}},
      {C::Label50, C::Panel4, {1, 266, 18, 11}},    {C::Edit13, C::Panel7, {8, 16, 175, 21}},
      {C::Panel6, C::Form1, {0, 0, 401, 49}},       {C::Edit12, C::Panel6, {269, 25, 121, 21}},
      {C::Panel7, C::Form1, {344, 184, 185, 97}},   {C::Edit14, C::Panel7, {66, 70, 33, 21}},
  };
  for (const auto& k : cases) {
    QWidget* widget = Widget(k.c);
    EXPECT_EQ(widget->geometry(), k.place) << NameOf(k.c);
    const QWidget* parent = k.parent == C::Form1 ? window.Content() : Widget(k.parent);
    EXPECT_EQ(widget->parentWidget(), parent) << NameOf(k.c);
  }
  EXPECT_EQ(window.Content()->size(), QSize(633, 409));
}

// The date panel's title, laid out 3 pixels wide to be set as the panel opens, takes the panel's
// width with the same margin on either side.
TEST_F(MainWindowTest, ALabelWidensForACaptionLongerThanItsPlace) {
  auto* title = static_cast<QLabel*>(Widget(C::Label36));
  EXPECT_EQ(title->width(), 169 - 2 * 9);
  window.SetCaption(C::Label36, "SETUP RECORDING START");
  EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
  EXPECT_EQ(title->pos(), QPoint(9, 9));
  EXPECT_EQ(title->height(), 13);
  // Every caption of the layout can be read whole.
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind != ComponentKind::Label) continue;
    auto* label = static_cast<QLabel*>(Widget(row.component));
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << NameOf(row.component);
  }
}

TEST_F(MainWindowTest, TheWindowHasItsCaptionFontAndRestoredPlace) {
  EXPECT_EQ(window.windowTitle(), "Halvaren Tarnwick Program (V1.2)");
  EXPECT_EQ(window.font().pointSize(), 8);
  EXPECT_EQ(Widget(C::Memo1)->font().pointSize(), 8);
  MainWindow fresh;
  EXPECT_EQ(fresh.pos(), QPoint(130, 95));
}

TEST_F(MainWindowTest, TheMenuBarHoldsTheMenusWithTheirAccessLetters) {
  QStringList bar;
  for (QAction* action : window.menuBar()->actions()) bar << action->text();
  // The layout's four, and the View menu of the displays beside the specified ones after them.
  EXPECT_EQ(bar, QStringList({"File", "Set Up", "Recording", "Beaconing", "&View"}));
  QStringList view;
  for (QAction* action : window.menuBar()->actions().back()->menu()->actions()) {
    view << action->text();
    EXPECT_TRUE(action->isCheckable()) << action->text().toStdString();
    EXPECT_FALSE(action->isChecked()) << "the specified display is the start";
  }
  EXPECT_EQ(view, QStringList({"&Deep View", "&Automatic Contrast"}));
  const struct {
    Component menu;
    QStringList items;
  } menus[] = {
      {C::SendFile1,
       {"&Send File", "Set-Up Ass&istant...", "&PTT and Sound Devices...", "&User's Guide",
        "&About Tarnwick", "E&xit"}},
      {C::Recording1,
       {"Set Up Recording Start Time", "Set Up Recording Stop Time", "Play Recording"}},
      {C::Beaconing1, {"Set Up Beacon Start Time", "Set Up Beacon Stop Time"}},
  };
  for (const auto& m : menus) {
    QMenu* menu = window.ActionOf(m.menu)->menu();
    ASSERT_NE(menu, nullptr) << NameOf(m.menu);
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    EXPECT_EQ(items, m.items) << NameOf(m.menu);
  }
  EXPECT_EQ(window.ActionOf(C::SetUp1)->menu(), nullptr) << "Set Up is a command";
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind != ComponentKind::MenuItem) continue;
    EXPECT_TRUE(window.ActionOf(row.component)->shortcut().isEmpty()) << NameOf(row.component);
  }
}

TEST_F(MainWindowTest, TheSixTimersHaveTheirIntervalsAndAllStandStill) {
  const struct {
    Component timer;
    int ms;
  } timers[] = {{C::Timer1, 150},   {C::Timer2, 2},    {C::Timer3, 67},
                {C::Timer4, 10000}, {C::Timer5, 7000}, {C::Timer6, 1000}};
  for (const auto& t : timers) {
    EXPECT_EQ(window.TimerOf(t.timer)->interval(), t.ms) << NameOf(t.timer);
    EXPECT_FALSE(window.TimerOf(t.timer)->isActive()) << NameOf(t.timer);
  }
}

TEST_F(MainWindowTest, EnablingARunningTimerDoesNotRestartItsInterval) {
  // The beacon's delayed Tx OFF, enabled again while it runs, still comes one interval after
  // the first.
  QTimer* timer = window.TimerOf(C::Timer5);
  window.SetEnabled(C::Timer5, true);
  const int running = timer->timerId();
  window.SetEnabled(C::Timer5, true);
  EXPECT_EQ(timer->timerId(), running);
  window.SetEnabled(C::Timer5, false);
  EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowTest, SlidersRadioGroupsAndTheDialogAreSetUp) {
  auto* sensitivity = static_cast<QSlider*>(Widget(C::TrackBar1));
  EXPECT_EQ(sensitivity->orientation(), Qt::Vertical);
  EXPECT_EQ(sensitivity->minimum(), 1);
  EXPECT_EQ(sensitivity->maximum(), 100);
  EXPECT_EQ(sensitivity->value(), 10);
  EXPECT_TRUE(sensitivity->invertedAppearance()) << "the minimum stands at the top";
  EXPECT_EQ(sensitivity->tickPosition(), QSlider::TicksRight);
  EXPECT_EQ(sensitivity->tickInterval(), 1);
  auto* threshold = static_cast<QSlider*>(Widget(C::TrackBar3));
  EXPECT_EQ(threshold->minimum(), 0);
  EXPECT_EQ(threshold->tickInterval(), 100) << "ticks at the two ends only";
  auto* band = static_cast<QSlider*>(Widget(C::TrackBar2));
  EXPECT_EQ(band->orientation(), Qt::Horizontal);
  EXPECT_EQ(band->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(band->value(), 13);

  auto* speed = static_cast<RadioGroup*>(Widget(C::RadioGroup1));
  ASSERT_EQ(speed->Count(), 3);
  EXPECT_EQ(speed->Item(0)->text(), "2 Chars/min");
  EXPECT_EQ(speed->Item(1)->text(), "1Char/min");
  EXPECT_EQ(speed->Item(2)->text(), "0.5 Char/min");
  auto* port = static_cast<RadioGroup*>(Widget(C::RadioGroup2));
  ASSERT_EQ(port->Count(), 5);
  EXPECT_EQ(port->Item(4)->text(), "NONE");

  QFileDialog* dialog = window.OpenDialog();
  EXPECT_EQ(dialog->nameFilters(), QStringList({"Text Files(*.txt)", "Text Files(*.TXT)"}));
  EXPECT_EQ(dialog->selectedNameFilter(), "Text Files(*.txt)");
}

TEST_F(MainWindowTest, PanelsAndColouredLabelsShowTheirColours) {
  auto* panel = static_cast<Panel*>(Widget(C::Panel3));
  EXPECT_EQ(panel->frameShape(), QFrame::Panel);
  EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
  EXPECT_EQ(panel->lineWidth(), 1);
  EXPECT_EQ(panel->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(window.Colour(C::Panel3), (Rgb{0, 0, 255}));
  EXPECT_EQ(window.Colour(C::Panel4), (Rgb{255, 255, 0}));
  EXPECT_EQ(window.Colour(C::Label10), (Rgb{255, 255, 0})) << "on the panel's yellow";
  EXPECT_EQ(window.Colour(C::Label38), (Rgb{0, 0, 255}));
  EXPECT_EQ(Widget(C::Label38)->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(window.Colour(C::Label7), kLampGreen);

  // The lamp shows its colour on the screen.
  const QImage lamp = Widget(C::Label7)->grab().toImage();
  EXPECT_EQ(lamp.pixelColor(40, 50), QColor(0, 128, 0));
  window.SetColour(C::Label7, kRed);
  EXPECT_EQ(Widget(C::Label7)->grab().toImage().pixelColor(40, 50), QColor(255, 0, 0));
}

TEST_F(MainWindowTest, LabelsLieBeneathTheControlsThatCoverThem) {
  // "Channel No." is covered by the transmit text until that is hidden in the recording view.
  const QPoint insideLabel35(478, 342);
  QWidget* top = window.Content()->childAt(insideLabel35);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top == Widget(C::Memo1) || Widget(C::Memo1)->isAncestorOf(top));
  window.SetVisible(C::Memo1, false);
  EXPECT_EQ(window.Content()->childAt(insideLabel35), Widget(C::Label35));

  // Of two overlapping panels the one laid out later lies on top.
  ShowPanel(C::Panel5);
  ShowPanel(C::Panel7);
  QWidget* over = window.Content()->childAt(QPoint(360, 230));
  EXPECT_TRUE(over == Widget(C::Panel7) || Widget(C::Panel7)->isAncestorOf(over));
}

TEST_F(MainWindowTest, EnterInTheTransmitTextBreaksNoLineButInTheCallsignBoxItDoes) {
  QWidget* memo1 = Widget(C::Memo1);
  QTest::keyClicks(memo1, "AB");
  QTest::keyClick(memo1, Qt::Key_Return);
  QTest::keyClick(memo1, Qt::Key_Enter);
  QTest::keyClicks(memo1, "C");
  EXPECT_EQ(window.Text(C::Memo1), "ABC");

  ShowPanel(C::Panel1);
  QWidget* memo2 = Widget(C::Memo2);
  QTest::keyClicks(memo2, "G4");
  QTest::keyClick(memo2, Qt::Key_Return);
  QTest::keyClicks(memo2, "ABC");
  EXPECT_EQ(window.Text(C::Memo2), "G4\nABC");
}

TEST_F(MainWindowTest, EscAndEnterPressTheButtonsOfTheShownPanel) {
  int* ok = CountClicks(C::BitBtn1);
  int* cancel = CountClicks(C::BitBtn2);
  int* beaconOk = CountClicks(C::BitBtn5);

  // While the Set-Up panel is hidden, Esc and Enter press nothing.
  QTest::keyClick(Widget(C::Memo1), Qt::Key_Escape);
  QTest::keyClick(Widget(C::Memo1), Qt::Key_Return);
  EXPECT_EQ(*ok + *cancel + *beaconOk, 0);

  ShowPanel(C::Panel1);
  auto* port = static_cast<RadioGroup*>(Widget(C::RadioGroup2));
  QTest::keyClick(port->Item(0), Qt::Key_Escape);
  EXPECT_EQ(*cancel, 1);
  QTest::keyClick(port->Item(0), Qt::Key_Return);
  EXPECT_EQ(*ok, 1);
  // The callsign box takes Enter itself; Esc still cancels from it.
  QTest::keyClick(Widget(C::Memo2), Qt::Key_Return);
  EXPECT_EQ(*ok, 1);
  QTest::keyClick(Widget(C::Memo2), Qt::Key_Escape);
  EXPECT_EQ(*cancel, 2);
  // The transmit text does not take Enter: it goes to the panel's OK button.
  QTest::keyClick(Widget(C::Memo1), Qt::Key_Return);
  EXPECT_EQ(*ok, 2);

  window.SetVisible(C::Panel1, false);
  ShowPanel(C::Panel7);
  QTest::keyClick(Widget(C::Edit13), Qt::Key_Return);
  EXPECT_EQ(*beaconOk, 1);
  EXPECT_EQ(*ok, 2);
}

TEST_F(MainWindowTest, AKeyHandlerReplacesOrDropsTheTypedCharacter) {
  window.OnKeyPress(C::Memo1, [](char key) { return key == 'x' ? '\0' : UpperCaseKey(key); });
  QTest::keyClicks(Widget(C::Memo1), "cq x1!");
  EXPECT_EQ(window.Text(C::Memo1), "CQ 1!");
  QTest::keyClick(Widget(C::Memo1), Qt::Key_Backspace);
  EXPECT_EQ(window.Text(C::Memo1), "CQ 1");
}

TEST_F(MainWindowTest, CharactersBeyondLatin1ReadAsDelete) {
  auto* memo = dynamic_cast<TransmitTextBox*>(Widget(C::Memo1));
  ASSERT_NE(memo, nullptr);
  memo->InsertAtCaret(QString::fromUtf8("A\u20ACB\U0001F600C"));
  EXPECT_EQ(window.Text(C::Memo1),
            "A\x7F"
            "B\x7F"
            "C");
  EXPECT_EQ(window.TextLength(C::Memo1), 5);
  // Positions count characters, so the fetch takes the pair of surrogates as one.
  window.SetSelection(C::Memo1, 3, 1);
  EXPECT_EQ(window.SelectedText(C::Memo1), "\x7F");
  window.CutSelection(C::Memo1);
  EXPECT_EQ(window.Text(C::Memo1),
            "A\x7F"
            "BC");
  EXPECT_EQ(memo->Text(), QString::fromUtf8("A\u20ACBC"));
}

TEST_F(MainWindowTest, ASmallerWindowScrollsOverTheContent) {
  window.showNormal();
  window.resize(400, 300);
  Settle();
  QScrollArea* area = window.ContentScrollArea();
  EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  window.resize(900, 700);
  Settle();
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(window.Content()->mapTo(&window, QPoint(0, 0)).y(), window.menuBar()->height())
      << "the content starts right below the menu bar";
}

// How often each of the toolkit's pooled threads has gone to sleep, by its thread id: a thread
// that went to sleep more often has been woken for work in between.
std::map<std::string, long> PooledThreadSleeps() {
  std::map<std::string, long> sleeps;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.find("pooled") == std::string::npos) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        sleeps[task.path().filename().string()] = std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return sleeps;
}

// Whether every pooled thread is asleep (state S in its /proc stat) rather than still at work.
bool PooledThreadsAsleep() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.find("pooled") == std::string::npos) continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "tid (comm) S ...": the state follows the name's closing parenthesis.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') {
      return false;
    }
  }
  return true;
}

// The pooled threads' sleeps once they have all gone back to sleep and stay so: on a loaded
// machine a thread woken for the window's first paint may still be on its way to sleep when
// the count is taken, and count its going to sleep against what follows.
std::map<std::string, long> PooledThreadSleepsAtRest() {
  std::map<std::string, long> last = PooledThreadSleeps();
  for (int look = 0; look < 100; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::map<std::string, long> now = PooledThreadSleeps();
    if (now == last && PooledThreadsAsleep()) return now;
    last = now;
  }
  return last;
}

// A control laid a pixel over a picture (the Speed group over the top right corner of the Hell
// display's place, and so over the deep view's top rows, which every block's column reaches)
// cuts the part to redraw into several rectangles: each is drawn as plainly as a whole part,
// not scan line by scan line on the toolkit's threads, three tasks a thread a block.
TEST_F(MainWindowTest, APartCutByAControlOverThePictureIsDrawnWithoutTheToolkitsThreads) {
  PixelSurface hell(521, 280);
  hell.SetPixel(520, 100, kBlack);
  window.AttachSurface(C::Image2, &hell);
  ImageView* view = window.ImageOf(C::Image2);
  const QRect column(view->width() - 3, 0, 3, view->height());
  const QRegion cut = QRegion(column) - QRegion(view->width() - 2, 0, 2, 2);
  ASSERT_EQ(cut.rectCount(), 2);
  // A screen's pixels, as the X server's backing store holds them.
  QImage screen(view->size(), QImage::Format_RGB32);
  view->render(&screen, QPoint(), cut);
  const std::map<std::string, long> before = PooledThreadSleepsAtRest();
  for (int i = 0; i < 10; ++i) view->render(&screen, QPoint(), cut);
  for (const auto& [thread, sleeps] : PooledThreadSleepsAtRest()) {
    const auto was = before.find(thread);
    EXPECT_EQ(sleeps, was == before.end() ? 0 : was->second)
        << "pooled thread " << thread << " was woken while the part was drawn";
  }
  EXPECT_EQ(screen.pixel(view->width() - 1, static_cast<int>(100.5 * window.Zoom())), qRgb(0, 0, 0))
      << "drawn all the same";
}

TEST_F(MainWindowTest, OnlyTheChangedPartIsRedrawnAndNothingPaintedMeanwhileIsMissed) {
  PixelSurface hell(521, 280);
  window.AttachSurface(C::Image2, &hell);
  ImageView* view = window.ImageOf(C::Image2);
  hell.SetPixel(5, 7, kRed);
  ASSERT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }, 2000));

  hell.SetPixel(300, 200, kBlack);
  view->RefreshIfChanged();       // works out the part to redraw: around (300, 200) only
  hell.SetPixel(10, 10, kBlack);  // painted before that redraw comes, far from it
  // What is on the screen, not a fresh rendering of the view.
  const auto onScreen = [&](int x, int y) {
    const QPoint at = view->mapTo(&window, QPoint(x, y));
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
  };
  EXPECT_TRUE(WaitUntil([&] { return onScreen(10, 10) == QColor(0, 0, 0); }, 2000))
      << "a pixel painted between working out the redraw and the redraw itself was lost";
  EXPECT_EQ(onScreen(300, 200), QColor(0, 0, 0));
  EXPECT_EQ(onScreen(5, 7), QColor(255, 0, 0));
  window.AttachSurface(C::Image2, nullptr);
}

// The parts of a widget it is asked to paint.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  ~PaintLog() override { widget_->removeEventFilter(this); }
  std::vector<QRect> rects;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }

 private:
  QWidget* widget_;
};

TEST_F(MainWindowTest, AtAFractionalZoomANewHellColumnRedrawsThatColumnOnly) {
  // A zoom at which the picture's last column and row are cut by the view's edge, in a window
  // that shows all of it.
  window.resize(1300, 900);
  double zoom = 1.9;
  const auto cut = [&] {
    const QSize size = window.ImageOf(C::Image2)->size();
    return size.width() < 521 * zoom || size.height() < 280 * zoom;
  };
  for (window.SetZoom(zoom); !cut() && zoom < 2.0; window.SetZoom(zoom)) zoom += 0.0013;
  Settle();
  ASSERT_TRUE(cut());
  PixelSurface hell(521, 280);
  window.AttachSurface(C::Image2, &hell);
  ImageView* view = window.ImageOf(C::Image2);
  hell.SetPixel(520, 279, kBlack);
  hell.ScrollLeftOne();  // every pixel moves, those under the view's edges too
  ASSERT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }));
  for (int block = 0; block < 3; ++block) {
    PaintLog log(view);
    hell.SetPixel(520, 100 + block, kRed);
    hell.SetPixel(520, 279, block % 2 == 0 ? kRed : kBlack);
    ASSERT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }));
    ASSERT_FALSE(log.rects.empty());
    for (const QRect& rect : log.rects) {
      EXPECT_GE(rect.left(), view->width() - 4)
          << "block " << block << ": the redraw took " << rect.width() << " columns of the view";
    }
  }
  const QImage picture = view->grab().toImage();
  EXPECT_EQ(picture.pixelColor(view->width() - 1, static_cast<int>(101 * zoom) + 1), Qt::red);
  window.SetZoom(1.0);
  window.AttachSurface(C::Image2, nullptr);
}

TEST_F(MainWindowTest, ThePicturesAreDrawnOnTheWindowsThreadAlone) {
  // The Hell page at the fractional zoom that fits a 1280 x 800 screen, a column a block and a
  // move of the page, as an idle station draws them: no other thread is woken for it.
  window.resize(1280, 760);
  window.SetZoom(1.887);
  PixelSurface hell(521, 280);
  for (int x = 0; x < 521; ++x) hell.SetPixel(x, (x * 7) % 280, kBlack);
  window.AttachSurface(C::Image2, &hell);
  ImageView* view = window.ImageOf(C::Image2);
  ASSERT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }));
  Settle();
  const std::map<std::string, long> before = PooledThreadSleepsAtRest();
  for (int block = 0; block < 28; ++block) {
    const Rgb shade{static_cast<std::uint8_t>(block * 9), 40, 40};
    for (int k = 0; k < 10; ++k) hell.SetPixel(520, 28 * k + block % 14, shade);
    if (block % 14 == 13) hell.ScrollLeftOne();
    view->RefreshIfChanged();
    ASSERT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }));
  }
  Settle();
  for (const auto& [thread, sleeps] : PooledThreadSleepsAtRest()) {
    const auto was = before.find(thread);
    EXPECT_EQ(sleeps, was == before.end() ? 0 : was->second)
        << "pooled thread " << thread << " was woken while the pictures were drawn";
  }
  window.SetZoom(1.0);
  window.AttachSurface(C::Image2, nullptr);
}

// The two "Max." captions' places reach a pixel into the spectrum strip, and the ink of their
// full stop once did too; the caption is now drawn clear of the strip. The strip moves with every
// block: its redraw must not paint the captions (nor the window behind them) again, and the screen
// must still show what of them lies over the strip's pixels as a caption drawn over it would.
TEST_F(MainWindowTest, TheStripsRedrawLeavesTheMaxCaptionsAloneAndStillShowsTheirInkOverIt) {
  window.resize(1400, 1000);
  PixelSurface strip(30, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 30; ++x) {
      strip.SetPixel(x, y,
                     Rgb{static_cast<std::uint8_t>(x * 8 + y), static_cast<std::uint8_t>(y),
                         static_cast<std::uint8_t>(200 - x * 5)});
    }
  }
  window.AttachSurface(C::Image3, &strip);
  ImageView* view = window.ImageOf(C::Image3);
  const auto onScreen = [&](const QRect& area) {
    const QPoint at = window.Content()->mapTo(&window, area.topLeft());
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  for (double zoom : {1.0, 0.8, 1.37, 1.91}) {
    window.SetZoom(zoom);
    QTest::qWait(100);  // the whole window drawn anew at its new zoom
    int inkedPixels = 0;
    for (Component caption : {C::Label3, C::Label48}) {
      QWidget* label = Widget(caption);
      const QRect overlap = label->geometry().intersected(view->geometry());
      ASSERT_FALSE(overlap.isEmpty()) << "zoom " << zoom;

      QTest::qWait(50);  // nothing left to draw of what came before
      PaintLog captionPaints(label);
      PaintLog windowPaints(window.Content());
      strip.ScrollLeftOne();
      for (int y = 0; y < 256; ++y) strip.SetPixel(29, y, y % 3 == 0 ? kBlack : kWhite);
      ASSERT_TRUE(WaitUntil([&] { return view->ShownGeneration() == strip.Generation(); }));
      Settle();
      EXPECT_TRUE(captionPaints.rects.empty())
          << NameOf(caption) << " painted again with the strip at zoom " << zoom;
      EXPECT_TRUE(windowPaints.rects.empty()) << "the window behind painted at zoom " << zoom;

      // What a caption drawn over the strip shows: the strip alone, the caption on top.
      label->hide();
      QImage expected = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      label->show();
      QImage ink(label->size(), QImage::Format_ARGB32_Premultiplied);
      ink.fill(Qt::transparent);
      label->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
      {
        QPainter painter(&expected);
        painter.drawImage(label->pos() - view->pos(), ink);
      }
      ASSERT_TRUE(WaitUntil([&] {
        return onScreen(overlap) == expected.copy(overlap.translated(-view->pos()));
      })) << NameOf(caption)
          << " at zoom " << zoom;
      const QRect inLabel = overlap.translated(-label->pos());
      for (int y = inLabel.top(); y <= inLabel.bottom(); ++y) {
        for (int x = inLabel.left(); x <= inLabel.right(); ++x) {
          if (qAlpha(ink.pixel(x, y)) != 0) ++inkedPixels;
        }
      }
    }
    EXPECT_EQ(inkedPixels, 0) << "the full stops touch the strip at zoom " << zoom;
  }
  window.SetZoom(1.0);
  window.AttachSurface(C::Image3, nullptr);
}

TEST_F(MainWindowTest, WhatAHandlerPaintsIsShownInTheSameWakeUpAndAQuickSecondSoonAfter) {
  PixelSurface hell(521, 280);
  window.AttachSurface(C::Image2, &hell);
  ImageView* view = window.ImageOf(C::Image2);
  hell.SetPixel(5, 7, kRed);
  ASSERT_TRUE(WaitUntil(
      [&] { return view->ShownGeneration() == hell.Generation() && !view->MayHaveChanged(); }));
  int x = 10;
  window.OnEvent(C::Button4, WindowEvent::Click, [&] { hell.SetPixel(x++, 7, kBlack); });
  auto* button = static_cast<QAbstractButton*>(Widget(C::Button4));
  // A block every few hundred milliseconds must not wake the station again just to be drawn:
  // its picture goes to the screen with the events already waiting, no clock involved.
  QTest::qWait(2 * MainWindow::kRefreshMs);
  button->click();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(view->ShownGeneration(), hell.Generation());
  // Handlers coming faster are drawn together a little later, none missed.
  button->click();
  button->click();
  EXPECT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }));
  EXPECT_EQ(view->grab().toImage().pixelColor(12, 7), QColor(0, 0, 0));
  window.AttachSurface(C::Image2, nullptr);
}

TEST_F(MainWindowTest, PaintingAPixelInTheColourItHasRedrawsNothing) {
  // A quiet band under the threshold paints white on white block after block, and a white
  // page scrolled is the same page: the screen is not drawn again for those.
  PixelSurface hell(521, 280);
  hell.FillWhite();  // a generation of its own, which the first drawing shows
  window.AttachSurface(C::Image2, &hell);
  ImageView* view = window.ImageOf(C::Image2);
  ASSERT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }));
  hell.SetPixel(520, 100, kWhite);
  hell.ScrollLeftOne();
  EXPECT_FALSE(view->RefreshIfChanged());
  hell.SetPixel(520, 100, kBlack);
  EXPECT_TRUE(view->RefreshIfChanged());
  hell.ScrollLeftOne();  // the black pixel moves: its old and new places are drawn
  EXPECT_TRUE(view->RefreshIfChanged());
  hell.SetPixel(10, 10, kRed);
  hell.SetPixel(10, 10, kWhite);  // painted and painted back before the window looked
  EXPECT_FALSE(view->RefreshIfChanged());
  window.AttachSurface(C::Image2, nullptr);
}

TEST_F(MainWindowTest, APictureNotShownYetCostsNothingUntilItChanges) {
  // The recording view's picture is attached while the main view is up: it must not count as
  // changed after every block, or each block would wake the station once more to redraw.
  PixelSurface picture(16, 16);
  window.AttachSurface(C::Image1, &picture);
  ImageView* view = window.ImageOf(C::Image1);
  ASSERT_FALSE(view->isVisible());
  EXPECT_FALSE(view->MayHaveChanged());
  picture.SetPixel(1, 1, kBlack);
  EXPECT_TRUE(view->MayHaveChanged());
  EXPECT_TRUE(view->RefreshIfChanged());
  EXPECT_FALSE(view->MayHaveChanged());
  EXPECT_FALSE(view->RefreshIfChanged());
  window.AttachSurface(C::Image1, nullptr);
}

TEST_F(MainWindowTest, AZoomScalesPlacesFontsAndPicturesTogether) {
  PixelSurface hell(521, 280);
  window.AttachSurface(C::Image2, &hell);
  hell.SetPixel(5, 7, kRed);
  const int fontPixels = Widget(C::Label1)->fontInfo().pixelSize();
  window.SetZoom(2.0);
  Settle();
  EXPECT_EQ(window.Content()->size(), QSize(2 * layout::kContentWidth, 2 * layout::kContentHeight));
  for (Component c : {C::Image2, C::Button4, C::Memo1, C::RadioGroup1, C::TrackBar1}) {
    const layout::ComponentLayout& place = layout::LayoutOf(c);
    EXPECT_EQ(Widget(c)->geometry(),
              QRect(2 * place.x, 2 * place.y, 2 * place.width, 2 * place.height))
        << NameOf(c);
  }
  EXPECT_NEAR(Widget(C::Label1)->fontInfo().pixelSize(), 2 * fontPixels, 1);

  // Each picture pixel becomes a sharp 2 x 2 square: no smoothing into its neighbours.
  window.RepaintNow(C::Image2);
  const QImage picture = window.ImageOf(C::Image2)->grab().toImage();
  for (QPoint p : {QPoint(10, 14), QPoint(11, 15)}) EXPECT_EQ(picture.pixelColor(p), Qt::red);
  for (QPoint p : {QPoint(9, 14), QPoint(12, 15), QPoint(10, 13), QPoint(11, 16)}) {
    EXPECT_EQ(picture.pixelColor(p), Qt::white) << p.x() << "," << p.y();
  }

  window.SetZoom(1.0);
  Settle();
  EXPECT_EQ(Widget(C::Image2)->geometry().size(),
            QSize(layout::LayoutOf(C::Image2).width, layout::LayoutOf(C::Image2).height));
  window.AttachSurface(C::Image2, nullptr);
}

TEST_F(MainWindowTest, FittingTheWindowFollowsItsSizeWithoutScrolling) {
  window.SetZoom(std::nullopt);
  window.showNormal();
  QScrollArea* area = window.ContentScrollArea();
  for (QSize size : {QSize(1280, 800), QSize(700, 900), QSize(2000, 500)}) {
    window.resize(size);
    Settle();
    // The menu bar above grows with the zoom too; the layout fills what it leaves, within a
    // step of the bar's font, across the window or down it.
    const QSize content = window.Content()->size();
    EXPECT_TRUE(content.width() >= 0.99 * area->width() ||
                content.height() >= 0.99 * area->height())
        << size.width() << "x" << size.height() << ": " << content.width() << "x"
        << content.height() << " in " << area->width() << "x" << area->height();
    EXPECT_LE(window.Content()->width(), area->width());
    EXPECT_LE(window.Content()->height(), area->height());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  }
  window.resize(200, 150);  // too small to read even at the smallest zoom: it scrolls
  Settle();
  EXPECT_EQ(window.Zoom(), 0.5);
  EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
}

TEST_F(MainWindowTest, TheImagesShowTheirSurfacesSoonAndAtOnceWhenAsked) {
  PixelSurface hell(521, 280);
  window.AttachSurface(C::Image2, &hell);
  ImageView* view = window.ImageOf(C::Image2);
  hell.SetPixel(5, 7, kRed);
  EXPECT_TRUE(WaitUntil([&] { return view->ShownGeneration() == hell.Generation(); }, 1000));

  hell.SetPixel(6, 7, kBlack);
  window.RepaintNow(C::Image2);
  EXPECT_EQ(view->ShownGeneration(), hell.Generation()) << "drawn before RepaintNow returned";

  const QImage picture = view->grab().toImage();
  EXPECT_EQ(picture.pixelColor(5, 7), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(6, 7), QColor(0, 0, 0));
  EXPECT_EQ(picture.pixelColor(7, 7), QColor(255, 255, 255));
  window.AttachSurface(C::Image2, nullptr);
}

TEST_F(MainWindowTest, TheTabKeyFollowsTheTabOrder) {
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.GiveFocus(C::Memo1);
  std::vector<Component> order;
  for (int i = 0; i < 14; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const std::optional<Component> focused = window.FocusedControl();
    ASSERT_TRUE(focused.has_value());
    if (order.empty() || order.back() != *focused) order.push_back(*focused);
  }
  // Hidden controls and panels are passed over.
  const std::vector<Component> expected = {
      C::Button1, C::Button2,     C::Button3, C::Button4, C::Button5, C::TrackBar1, C::Button6,
      C::Button7, C::RadioGroup1, C::Edit1,   C::Button8, C::Button9, C::TrackBar3, C::Memo1};
  ASSERT_GE(order.size(), expected.size());
  order.resize(expected.size());
  EXPECT_EQ(order, expected);
}

// The real message box: a warning, one OK button, no owner, the given title; shown and not
// waited for, so the handler that raised it (and the station behind it) goes on at once, and
// raised again while it is open, counted in it rather than stacked.
TEST_F(MainWindowTest, TheMessageBoxIsAWarningWithoutOwnerThatNothingWaitsFor) {
  window.SetMessageBoxHook(nullptr);
  // A box that waited for an answer would hold the test here: nobody is there to answer.
  QTimer::singleShot(3000, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  const QString disk = QStringLiteral("Recording Stopped\nstore.dat: No space left on device");
  window.MessageBox(kAudioInputTitle, "Cannot Open Audio Input Device");
  window.MessageBox(kStationTitle, disk.toStdString());
  window.MessageBox(kStationTitle, disk.toStdString());
  window.MessageBox(kStationTitle, disk.toStdString());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(window.Warnings().OpenCount(), 2);

  QMessageBox* box = window.Warnings().BoxOf(QStringLiteral("Halvaren Ossergate Program"),
                                             QStringLiteral("Cannot Open Audio Input Device"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box->parentWidget(), nullptr);
  EXPECT_EQ(box->informativeText(), "");

  QMessageBox* full = window.Warnings().BoxOf(QStringLiteral("Halvaren Tarnwick Program"), disk);
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->informativeText().startsWith(QStringLiteral("Raised 3 times")))
      << full->informativeText().toStdString();

  // Answered, the box goes; the same fault raised later opens a box of its own again.
  full->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(WaitUntil([&] { return window.Warnings().OpenCount() == 1; }));
  window.MessageBox(kStationTitle, disk.toStdString());
  EXPECT_EQ(window.Warnings().OpenCount(), 2);
  QMessageBox* again = window.Warnings().BoxOf(QStringLiteral("Halvaren Tarnwick Program"), disk);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->informativeText(), "");
}

// A box left open does not keep the program alive once its window has closed.
TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgramWhateverBoxesAreOpen) {
  window.SetMessageBoxHook(nullptr);
  window.MessageBox(kStationTitle, "Cannot open COM Port");
  QTimer::singleShot(0, &window, [&] { window.close(); });
  // Were the open box to count, the loop would run on until this limit.
  QTimer::singleShot(5000, qApp, [] { QApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Every box also leaves one line on stderr, its lines joined, for a station started from a
// terminal or on a display nobody watches.
TEST_F(MainWindowTest, EveryMessageBoxIsOneLineOnStderr) {
  const struct {
    std::string_view text;
    std::string line;
  } cases[] = {
      {"Cannot Open COM Port", "tarnwick: Cannot Open COM Port\n"},
      {"Cannot Record\nstore.dat cannot be created: disk full\n",
       "tarnwick: Cannot Record - store.dat cannot be created: disk full\n"},
      {"The last action was stopped by an error: x\n\nThe station goes on.",
       "tarnwick: The last action was stopped by an error: x - The station goes on.\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    window.MessageBox(kStationTitle, c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  }
}

// A file dialog reads the toolkit's history and the last folder it visited as it is made, and
// writes the history back as it goes: a station that sends no file does neither.
TEST_F(MainWindowTest, TheOpenDialogIsMadeOnlyWhenAFileIsFirstChosen) {
  EXPECT_EQ(window.findChild<QFileDialog*>(), nullptr);
  window.SetFileChooserHook(nullptr);
  QFileDialog* shownDialog = nullptr;
  QTimer::singleShot(0, [&] {
    shownDialog = window.findChild<QFileDialog*>("OpenDialog1");
    ASSERT_NE(shownDialog, nullptr);
    EXPECT_TRUE(shownDialog->isVisible());
    shownDialog->reject();
  });
  EXPECT_EQ(window.ChooseFile(C::OpenDialog1), std::nullopt);
  EXPECT_EQ(window.OpenDialog(), shownDialog) << "made once, then kept";
}

TEST_F(MainWindowTest, TheOpenDialogReturnsTheChosenFileOrNothing) {
  testing::TempFolder folder;
  const std::string path = (folder.Path() / "beacon.txt").string();
  { std::ofstream(path) << "CQ"; }
  window.SetFileChooserHook(nullptr);
  QFileDialog* dialog = window.OpenDialog();
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(dialog->isVisible());
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(window.ChooseFile(C::OpenDialog1), path);
  QTimer::singleShot(0, [&] { dialog->reject(); });
  EXPECT_EQ(window.ChooseFile(C::OpenDialog1), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
