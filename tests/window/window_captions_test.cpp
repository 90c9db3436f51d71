// SPDX-License-Identifier: GPL-3.0-or-later
// Every caption stands whole inside its place at every zoom: the labels, the buttons, the radio
// items and frames, the panels' captions and the marks. The places are the layout's, measured
// for another face at 8 points; at some sizes a caption of ours came out a few pixels wider and
// ran into its neighbour ("Send Buffer Index" into the Speed frame, "Sensitivity" and "Max."
// into the spectrum strip) or was cut ("2 Chars/mi", "/P Level").
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <cmath>
#include <string>
#include <vector>

#include "controls/window_layout.h"
#include "ui_test_support.h"
#include "window/caption_fit.h"
#include "window/main_window.h"
#include "window/panel.h"
#include "window/radio_group.h"

namespace tarnwick {
namespace {

using C = Component;
using K = ComponentKind;
using testing::ScreenNamed;
using testing::Settle;

// A caption wider than the room it is drawn in.
struct Overrun {
  std::string what;
  int text;
  int room;
};

std::ostream& operator<<(std::ostream& out, const Overrun& o) {
  return out << o.what << ": " << o.text << " pixels in " << o.room;
}

class WindowCaptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScreenNamed("4K") == nullptr) GTEST_SKIP() << "needs the offscreen platform's 4K screen";
    window.setScreen(ScreenNamed("4K"));
    shown.Show();
    // The captions the station sets at start-up and when a panel opens.
    window.SetCaption(C::Label5, "658");
    window.SetCaption(C::Label6, "1347");
    window.SetCaption(C::Label36, "SETUP RECORDING START");
    window.ShowTuning(Tuning{14070000.0, 0.0, 0.0});
    // The schedule's strip as a repeating beacon leaves it.
    for (auto [box, text] : {std::pair{C::Edit9, "12:05 Mon Jan 04 2027"},
                             std::pair{C::Edit10, "23:55 Wed Sep 29 2027"},
                             std::pair{C::Edit11, "12:05 Mon Jan 04 2027 every 3 min"},
                             std::pair{C::Edit12, "23:55 Wed Sep 29 2027"}}) {
      window.Clear(box);
      window.InsertText(box, text);
    }
  }
  void TearDown() override {
    window.SetZoom(1.0);
    Settle();
  }

  void Check(std::vector<Overrun>& found, const std::string& what, int text, int room) {
    if (text > room) found.push_back(Overrun{what, text, room});
  }

  std::vector<Overrun> Overruns() {
    std::vector<Overrun> found;
    for (const layout::ComponentLayout& row : layout::kComponents) {
      QWidget* widget = window.WidgetOf(row.component);
      const std::string name(NameOf(row.component));
      // Laid out almost wholly outside its panel, where nothing shows it.
      if (row.component == C::Label49) continue;
      if (row.kind == K::Label) CheckLabel(found, name, static_cast<QLabel*>(widget));
      if (row.kind == K::Button || row.kind == K::OkButton || row.kind == K::CancelButton) {
        auto* button = static_cast<QPushButton*>(widget);
        QStyleOptionButton option;
        option.initFrom(button);
        option.features |= QStyleOptionButton::AutoDefaultButton;
        const int room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        int text = CaptionWidth(button->fontMetrics(), button->text());
        if (!button->icon().isNull()) text += button->iconSize().width() + 4;
        Check(found, name, text, room);
      }
      if (row.kind == K::RadioGroup) {
        auto* group = static_cast<RadioGroup*>(widget);
        Check(found, name + " caption",
              QFontMetrics(group->CaptionFont()).horizontalAdvance(group->CaptionText()),
              group->width() - static_cast<int>(std::lround(12 * window.Zoom())));
        for (int i = 0; i < group->Count(); ++i) {
          QRadioButton* item = group->Item(i);
          QStyleOptionButton option;
          option.initFrom(item);
          Check(
              found, name + " " + item->text().toStdString(),
              CaptionWidth(item->fontMetrics(), item->text()),
              item->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, item).width());
        }
      }
      if (row.kind == K::Panel) {
        auto* panel = static_cast<Panel*>(widget);
        Check(found, name, CaptionWidth(panel->fontMetrics(), panel->Caption()),
              panel->contentsRect().width());
      }
    }
    // The boxes the station writes show their whole text, however far their caret has moved:
    // with the caret at the end, the text's start is still in sight.
    for (C box : {C::Edit2, C::Edit9, C::Edit10, C::Edit11, C::Edit12}) {
      auto* field = static_cast<QLineEdit*>(window.WidgetOf(box));
      field->setCursorPosition(static_cast<int>(field->text().size()));
      const int caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      const int start = caret - field->fontMetrics().horizontalAdvance(field->text());
      Check(found, std::string(NameOf(box)) + " scrolled", 0, start);
      Check(found, std::string(NameOf(box)) + " beyond its end", caret, field->width());
      field->setCursorPosition(0);
    }
    for (const char* mark : {"TrackBar1Readout", "TrackBar3Readout", "DialMark"}) {
      CheckLabel(found, mark, window.Content()->findChild<QLabel*>(mark));
    }
    return found;
  }

  void CheckLabel(std::vector<Overrun>& found, const std::string& name, const QLabel* label) {
    const int text = CaptionWidth(label->fontMetrics(), label->text());
    Check(found, name, text, label->contentsRect().width() - 2 * label->margin());
    // Nor does its ink reach a picture that its place lies into.
    for (const QWidget* sibling :
         label->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      // Only the pictures (ImageView, a plain widget to Qt's eye) that start within the label.
      if (sibling->metaObject()->className() != QLatin1String("QWidget") || sibling == label ||
          sibling->x() <= label->x() || !sibling->geometry().intersects(label->geometry())) {
        continue;
      }
      Check(found, name + " into a picture", label->x() + label->margin() + text, sibling->x() - 1);
    }
  }

  testing::ShownWindow shown;
  MainWindow& window = shown.window;
};

TEST_F(WindowCaptionsTest, EveryCaptionStandsWholeInItsPlaceAtEveryZoom) {
  for (double zoom : {0.5, 0.8, 1.0, 1.125, 1.5, 1.88, 2.0, 2.5, 3.3, 4.2, 5.0}) {
    window.SetZoom(zoom);
    Settle();
    SCOPED_TRACE("zoom " + std::to_string(window.Zoom()));
    for (const Overrun& overrun : Overruns()) ADD_FAILURE() << overrun;
  }
}

// A caption is drawn smaller only as far as its place asks: at the desktop's zoom "Tx ON" keeps
// the window's own size, and a caption set later is fitted as it is set.
TEST_F(WindowCaptionsTest, OnlyACaptionTooWideIsDrawnSmallerAndOneSetLaterIsFittedToo) {
  window.SetZoom(1.88);
  Settle();
  const double points = window.Content()->font().pointSizeF();
  EXPECT_DOUBLE_EQ(window.WidgetOf(C::Button4)->font().pointSizeF(), points);
  EXPECT_DOUBLE_EQ(window.WidgetOf(C::Label5)->font().pointSizeF(), points);  // "658"
  window.SetCaption(C::Button4, "Transmitter ON now");
  const auto* button = static_cast<QPushButton*>(window.WidgetOf(C::Button4));
  EXPECT_LT(button->font().pointSizeF(), points);
  EXPECT_LE(CaptionWidth(button->fontMetrics(), button->text()), button->width());
  window.SetCaption(C::Button4, "Tx ON");
  EXPECT_DOUBLE_EQ(button->font().pointSizeF(), points);
}

// The lamp's caption stands centred at the lamp's top, clear of its edges, not at its top-left
// edge with its "I" cut, and clear of the input's level told in the lamp's lower half: centred
// in the lamp, "I/P Level" ran over "-27 dB".
TEST_F(WindowCaptionsTest, TheLampsCaptionStandsAtItsTopClearOfTheLevel) {
  for (double zoom : {1.0, 1.88, 5.0}) {
    SCOPED_TRACE(zoom);
    window.SetZoom(zoom);
    window.ShowInputLevel({InputLevelWord::Good, -27.0}, 10);
    Settle();
    const auto* lamp = static_cast<QLabel*>(window.WidgetOf(C::Label7));
    const auto* level = lamp->findChild<QLabel*>(QStringLiteral("LevelMark"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(lamp->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_GE(lamp->margin(), static_cast<int>(zoom));
    EXPECT_LE(lamp->margin() + lamp->fontMetrics().height(), level->geometry().top());
    EXPECT_LE(CaptionWidth(lamp->fontMetrics(), lamp->text()) + 2 * lamp->margin(), lamp->width());
  }
}

}  // namespace
}  // namespace tarnwick
