// SPDX-License-Identifier: GPL-3.0-or-later
// What the style draws in pixels of its own, and the boxes the station opens, at the size of the
// window's text: a 3840 x 2160 screen zooms the layout about five times, and a radio button's
// dot, a slider's thumb, the menu bar's spacing, a message box's width and icon grow with it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOption>
#include <QToolButton>
#include <QTreeView>

#include "controls/window_layout.h"
#include "ui_test_support.h"
#include "window/main_window.h"
#include "window/radio_group.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::ScreenNamed;
using testing::Settle;

// Sizes of what the style draws, each against the height of the text beside it.
struct StylePixels {
  double radioDot;
  double sliderThumb;
  double sliderGroove;
  double menuBarSpacing;  // an item's room beyond its caption
};

class WindowScalingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScreenNamed("4K") == nullptr) GTEST_SKIP() << "needs the offscreen platform's 4K screen";
    window.setScreen(ScreenNamed("4K"));
    shown.Show();
  }
  void TearDown() override {
    window.SetZoom(1.0);
    Settle();
  }

  StylePixels Measure() {
    StylePixels pixels{};
    QRadioButton* item = static_cast<RadioGroup*>(window.WidgetOf(C::RadioGroup1))->Item(0);
    QStyleOptionButton radio;
    radio.initFrom(item);
    const double itemText = item->fontMetrics().height();
    pixels.radioDot =
        item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &radio, item).height() /
        itemText;

    auto* slider = static_cast<QSlider*>(window.WidgetOf(C::TrackBar1));
    QStyleOptionSlider bar;
    bar.initFrom(slider);
    bar.orientation = Qt::Vertical;
    bar.minimum = slider->minimum();
    bar.maximum = slider->maximum();
    bar.sliderPosition = slider->value();
    bar.tickPosition = slider->tickPosition();
    bar.tickInterval = slider->tickInterval();
    const double sliderText = slider->fontMetrics().height();
    const QStyle* style = slider->style();
    pixels.sliderThumb =
        style->subControlRect(QStyle::CC_Slider, &bar, QStyle::SC_SliderHandle, slider).height() /
        sliderText;
    pixels.sliderGroove =
        style->subControlRect(QStyle::CC_Slider, &bar, QStyle::SC_SliderGroove, slider).width() /
        sliderText;

    QMenuBar* menus = window.menuBar();
    QAction* setUp = window.ActionOf(C::SetUp1);
    const int caption = menus->fontMetrics().horizontalAdvance(setUp->text());
    pixels.menuBarSpacing =
        (menus->actionGeometry(setUp).width() - caption) / double(menus->fontMetrics().height());
    return pixels;
  }

  testing::ShownWindow shown;
  MainWindow& window = shown.window;
};

// Drawn where the layout's text is the desktop's own size, and at five times that, the style's
// pixels keep their proportion to the text (without the scaling the dot was 14 pixels beside
// 67-pixel text, a fifth of what it is at the desktop's size).
TEST_F(WindowScalingTest, TheStylesOwnPixelsKeepTheirProportionToTheText) {
  window.SetZoom(window.DesktopZoom());
  Settle();
  const StylePixels desktop = Measure();
  window.SetZoom(4.5);
  Settle();
  ASSERT_EQ(window.Zoom(), 4.5);
  const StylePixels large = Measure();
  EXPECT_GT(large.radioDot, 0.75 * desktop.radioDot);
  EXPECT_GT(large.sliderThumb, 0.75 * desktop.sliderThumb);
  EXPECT_GT(large.sliderGroove, 0.75 * desktop.sliderGroove);
  EXPECT_GT(large.menuBarSpacing, 0.75 * desktop.menuBarSpacing);
  // Nor are they blown up beyond it.
  EXPECT_LT(large.radioDot, 1.25 * desktop.radioDot);
  EXPECT_LT(large.sliderThumb, 1.25 * desktop.sliderThumb);
}

// "Invalid Callsign !" at five times the desktop's text is wider than the 500 pixels at which Qt
// breaks a box's text: the "!" stood alone on a line of its own, beside a 48-pixel icon and an OK
// as tight round its caption as at the desktop's size.
TEST_F(WindowScalingTest, AMessageBoxIsAsWideAsItsLinesWithAnIconAndButtonToMatch) {
  window.SetZoom(4.5);
  Settle();
  window.SetMessageBoxHook(nullptr);
  const QString text =
      QStringLiteral("Invalid Callsign !\nEnter one word of at most 14 characters");
  window.MessageBox("Halvaren Tarnwick Program", text.toStdString());
  QMessageBox* box = window.Warnings().BoxOf(QStringLiteral("Halvaren Tarnwick Program"), text);
  ASSERT_NE(box, nullptr);
  Settle();
  const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  const QFontMetrics metrics(label->font());
  ASSERT_GT(metrics.height(), 50);
  EXPECT_LT(label->height(), 3 * metrics.lineSpacing()) << "two lines, not three";
  EXPECT_GE(label->width(), metrics.horizontalAdvance(QStringLiteral("Invalid Callsign !")));
  const auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
  ASSERT_NE(icon, nullptr);
  EXPECT_GE(icon->pixmap().height(), 2 * metrics.height());
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  EXPECT_GE(ok->height(), metrics.height() + metrics.height() / 4);
  EXPECT_GE(ok->width(), metrics.horizontalAdvance(ok->text()) + 2 * metrics.height());
  box->close();
  Settle();
}

// With no window manager every box opens centred on the screen: a second one exactly over the
// first would hide it. Each opens clear of the others.
TEST_F(WindowScalingTest, BoxesOpenApartFromEachOther) {
  window.SetMessageBoxHook(nullptr);
  const char* const texts[] = {"Cannot Open Audio Input Device", "Cannot Open Audio Output Device",
                               "Cannot open COM Port"};
  std::vector<QMessageBox*> boxes;
  for (const char* text : texts) {
    window.MessageBox("Halvaren Tarnwick Program", text);
    boxes.push_back(
        window.Warnings().BoxOf(QStringLiteral("Halvaren Tarnwick Program"), QString(text)));
    ASSERT_NE(boxes.back(), nullptr);
  }
  Settle();
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const QPoint apart = boxes[i]->pos() - boxes[j]->pos();
      EXPECT_GE(apart.manhattanLength(), boxes[j]->fontMetrics().height())
          << texts[i] << " and " << texts[j];
    }
    EXPECT_TRUE(boxes[i]->screen()->availableGeometry().contains(boxes[i]->geometry()));
  }
  for (QMessageBox* box : boxes) box->close();
  Settle();
}

// The file dialog at a 4K screen's zoom had its buttons' and lists' icons at 16 pixels beside
// text of 40, "Computer" cut to "Compu..." in its places, and its columns reading "Si Ty Dat".
TEST_F(WindowScalingTest, TheFileDialogsIconsPlacesAndColumnsGrowWithItsText) {
  window.SetZoom(5.0);
  Settle();
  QFileDialog* dialog = window.OpenDialog();
  dialog->show();
  Settle();
  ASSERT_GT(dialog->font().pointSizeF(), 2 * QApplication::font().pointSizeF());
  const QFontMetrics metrics(dialog->font());
  const auto buttons = dialog->findChildren<QToolButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  for (const QToolButton* button : buttons) {
    EXPECT_GE(button->height(), button->iconSize().height()) << button->objectName().toStdString();
    EXPECT_GE(button->icon().actualSize(button->iconSize()).height(), metrics.height() * 0.7)
        << button->objectName().toStdString();
  }
  const auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
  ASSERT_NE(places, nullptr);
  for (int row = 0; row < places->model()->rowCount(); ++row) {
    const QString place = places->model()->index(row, 0).data().toString();
    EXPECT_GE(places->minimumWidth(), metrics.horizontalAdvance(place) + places->iconSize().width())
        << place.toStdString();
    // "Computer" comes only as a small pixmap, which stood a speck beside the folders' icons.
    const QIcon icon = places->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_GE(icon.actualSize(places->iconSize()).height(), metrics.height() * 0.7)
        << place.toStdString();
  }
  const auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(files, nullptr);
  for (int column = 0; column < files->header()->count(); ++column) {
    const QString title = files->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_GE(files->header()->sectionSize(column), metrics.horizontalAdvance(title))
        << title.toStdString();
  }
  // And what the columns hold: a text file's name, its type, the date, which read "bea...txt",
  // "plai...ment" and "4 Jan 20...17:53:30".
  const struct {
    int column;
    QString text;
  } held[] = {{0, QStringLiteral("BEACON_TEXT_NUMBER_01.TXT")},
              {2, QStringLiteral("plain text document")},
              {3, QLocale::system().toString(QDateTime(QDate(2027, 1, 4), QTime(17, 53, 30)),
                                             QLocale::ShortFormat)}};
  for (const auto& h : held) {
    EXPECT_GE(files->header()->sectionSize(h.column), metrics.horizontalAdvance(h.text))
        << h.text.toStdString();
  }
}

// The toolkit keeps the file dialog's columns and places' width from one dialog to the next: a
// dialog last shown at 4K opened at 1280 x 800 with its places over half of it and a name
// column of 1189 pixels. Each zoom sets them for its own text.
TEST_F(WindowScalingTest, TheFileDialogsColumnsAndPlacesFollowTheZoomBothWays) {
  window.SetZoom(5.0);
  Settle();
  QFileDialog* dialog = window.OpenDialog();
  window.SetZoom(1.5);
  Settle();
  dialog->show();
  Settle();
  const QFontMetrics metrics(dialog->font());
  const auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(files, nullptr);
  EXPECT_LE(files->header()->sectionSize(0),
            metrics.horizontalAdvance(QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwww")) +
                3 * metrics.height());
  const auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
  ASSERT_NE(places, nullptr);
  EXPECT_LE(places->width(), files->width()) << "the places beside the files, not over them";
  dialog->hide();
}

// The dark pixels of a picture, an arrow drawn: their bounds.
QRect InkOf(const QImage& drawn) {
  QRect ink;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (qGray(drawn.pixel(x, y)) < 100) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// In the file dialog at a 4K screen's zoom the combo boxes' and the scroll bars' arrows were
// specks of the style's own 14 pixels beside text of 40: they grow with the text.
TEST_F(WindowScalingTest, TheFileDialogsArrowsGrowWithItsText) {
  window.SetZoom(5.0);
  Settle();
  QFileDialog* dialog = window.OpenDialog();
  dialog->show();
  Settle();
  const int line = QFontMetrics(dialog->font()).height();
  const auto combos = dialog->findChildren<QComboBox*>();
  ASSERT_FALSE(combos.isEmpty());
  for (QComboBox* box : combos) {
    if (!box->isVisible()) continue;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, box);
    EXPECT_GE(arrow.width(), line) << box->objectName().toStdString();
    EXPECT_LT(text.right(), arrow.left()) << box->objectName().toStdString();
    // The arrow drawn is about the width of a letter, not a speck.
    EXPECT_GE(InkOf(box->grab(arrow).toImage()).width(), line / 4)
        << box->objectName().toStdString();
  }
  QScrollBar bar(Qt::Vertical, dialog);
  bar.setRange(0, 100);
  bar.resize(bar.sizeHint().width(), 10 * line);
  bar.show();
  Settle();
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = Qt::Vertical;
  option.minimum = 0;
  option.maximum = 100;
  option.subControls = QStyle::SC_All;
  const QRect down =
      bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar);
  const QRect ink = InkOf(bar.grab(down).toImage());
  EXPECT_GE(ink.width(), line / 4) << "the scroll bar's arrow";
  EXPECT_GE(ink.height(), line / 8) << "the scroll bar's arrow";
}

// A combo box's dropped-down list in a dialog of grown text showed an empty white box: its
// rows were measured with the style's menu margins grown.
TEST(ScaledComboListTest, ARowOfADroppedDownListShowsItsText) {
  for (const double scale : {1.0, 1.6, 4.0}) {
    SCOPED_TRACE(scale);
    QComboBox box;
    box.addItems(
        {QStringLiteral("None"), QStringLiteral("Serial port RTS"), QStringLiteral("CM108")});
    QFont font = box.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    box.setFont(font);
    box.show();
    box.showPopup();
    Settle();
    QAbstractItemView* list = box.view();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    EXPECT_GE(row.height(), box.fontMetrics().height());
    EXPECT_LE(row.height(), 3 * box.fontMetrics().height());
    EXPECT_TRUE(list->viewport()->rect().contains(row.center()));
    const QImage shown = list->viewport()->grab(row).toImage();
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(ink, 0) << "the row's text is drawn";
    box.hidePopup();
  }
}

// A combo box's arrow stayed a speck of the desktop's size beside text grown 2.5 times.
TEST(ScaledComboArrowTest, GrowsWithTheBoxsText) {
  const auto arrowInk = [](double scale) {
    QComboBox box;
    box.addItem(QStringLiteral("Hamlib rig"));
    QFont font = box.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    box.setFont(font);
    box.resize(box.sizeHint());
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.subControls = QStyle::SC_All;
    const QRect room =
        box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box);
    const QImage shown = box.grab(room).toImage();
    int ink = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
    }
    return ink;
  };
  const int desktop = arrowInk(1.0);
  ASSERT_GT(desktop, 0);
  EXPECT_GT(arrowInk(2.5), 3 * desktop);
}

// A line edit's frame was grown twice, and beside a combo box of the same text it stood half
// as tall again.
TEST(ScaledLineEditTest, StandsAsTallAsAComboBoxOfTheSameText) {
  for (const double scale : {1.0, 2.5}) {
    SCOPED_TRACE(scale);
    QWidget form;
    QFont font = form.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    form.setFont(font);
    auto* edit = new QLineEdit(&form);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);
    EXPECT_LE(edit->sizeHint().height(), combo->sizeHint().height() * 1.15);
    EXPECT_GE(edit->sizeHint().height(), combo->sizeHint().height() * 0.85);
  }
}

}  // namespace
}  // namespace tarnwick
