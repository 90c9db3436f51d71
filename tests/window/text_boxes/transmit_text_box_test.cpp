// SPDX-License-Identifier: GPL-3.0-or-later
// The transmit box against the toolkit's plain text box that it stands in for: the same rows,
// the same pixels, the same answers to the operator's keys and mouse; and its rows after the
// station's edits as a fresh layout has them.
#include "window/text_boxes/transmit_text_box.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <random>
#include <vector>

#include "window/text_boxes/text_box_access.h"
#include "window/ui_test_support.h"

namespace tarnwick {
namespace {

using testing::Settle;

QFont StationFont(double points = 8) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setStretch(QFont::SemiCondensed);
  font.setPointSizeF(points);
  return font;
}

// The toolkit's box as the transmit text had it.
class ToolkitBox : public QPlainTextEdit {
 public:
  ToolkitBox() {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  std::vector<int> RowStarts() const {
    std::vector<int> starts;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
      // The toolkit lays out a block out of sight only when asked for it.
      document()->documentLayout()->blockBoundingRect(block);
      for (int i = 0; i < block.layout()->lineCount(); ++i) {
        starts.push_back(block.position() + block.layout()->lineAt(i).textStart());
      }
    }
    return starts;
  }
};

std::vector<int> RowStarts(const TextRows& rows) {
  std::vector<int> starts;
  for (int i = 0; i < rows.Count(); ++i) starts.push_back(rows.Start(i));
  return starts;
}

// Both boxes side by side, of one size and font, shown.
struct TwoBoxes {
  explicit TwoBoxes(QSize size = {625, 41}, const QFont& font = StationFont()) : box(nullptr) {
    for (QWidget* w : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&toolkit)}) {
      w->setFont(font);
      w->resize(size);
      w->show();
    }
    Settle();
  }
  void SetText(const QString& text) {
    box.SetText(text);
    toolkit.setPlainText(text);
    Settle();
  }
  TransmitTextBox box;
  ToolkitBox toolkit;
};

// Texts an operator may paste, each with what wrapping it tries.
const struct {
  const char* name;
  const char* text;
} kTexts[] = {
    {"words",
     "CQ CQ CQ DE G4ABC G4ABC G4ABC PSE K  RST 599 599 NAME IS JOHN QTH LONDON "
     "RIG IS A HOMEBREW TRANSMITTER RUNNING 5 WATTS INTO A DIPOLE AT 10 METRES "
     "WX IS FINE HERE TEMP 18C  HW CPY? BTU DR OM"},
    {"a word longer than a row",
     "SHORT AVERYLONGWORDWITHOUTANYSPACESTHATGOESONANDONANDONANDONANDONANDONANDONANDONANDON"
     "ANDONANDONANDONANDONANDONANDONANDONANDONANDONANDONANDONANDONANDONANDONAND END"},
    {"hyphens, slashes and stops",
     "G4ABC/P DE PA3XYZ/MM-QRL? THE-QUICK-BROWN-FOX-JUMPS-OVER-THE-LAZY-DOG 1.2.3.4.5.6.7.8 "
     "A,B,C,D,E,F,G,H (BRACKETS) \"QUOTES\" 100% $5 A+B=C 12:30UTC 14.070MHZ 3/4/5 "
     "WWW.EXAMPLE.ORG/PATH/TO/A/PAGE"},
    {"kerning pairs",
     "AVAVAVAV TOTOTO WAWAWA LTLTLT YAYAYA AVATAR TAVERN WAVY VOLTA AWAY "
     "AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV TATATATATATATATATATATATATATATATATA"},
    {"spaces hanging at a row's end",
     "CQ                                                     "
     "                                                      "
     "           DE                      G4ABC             K"},
    {"line breaks", "FIRST LINE\nSECOND\n\nFOURTH AFTER AN EMPTY ONE\n"},
    {"tabs", "NAME\tJOHN\tQTH\tLONDON\t\tRST\t599\tWX\tFINE AND SUNNY WITH A LIGHT BREEZE\t"},
    {"Latin-1",
     "\xC9T\xC9 \xE0 la f\xEAte, \xE7"
     "a va tr\xE8s bien ! \xA9 \xB0"
     "C \xBD \xDF "
     "GR\xDC\xDF"
     "E AUS M\xDCNCHEN \xC6\xD8\xC5 \xF1 \xBF\xA1 \xD7\xF7 \xB5 NO\xA0"
     "BREAK"},
};

TEST(TransmitTextBoxRows, WrapAsTheToolkitsBoxAtEveryWidthAndSize) {
  const struct {
    QSize size;
    double points;
  } boxes[] = {{{625, 41}, 8}, {{301, 60}, 8}, {{140, 80}, 8}, {{937, 62}, 12}};
  for (const auto& size : boxes) {
    TwoBoxes two(size.size, StationFont(size.points));
    for (const auto& k : kTexts) {
      // Twice over, so that rows fall differently on the second round.
      const QString text = QString::fromLatin1(k.text) + QString::fromLatin1(k.text);
      two.SetText(text);
      EXPECT_EQ(RowStarts(two.box.Rows()), two.toolkit.RowStarts())
          << k.name << " in " << size.size.width() << "x" << size.size.height() << " at "
          << size.points << " pt";
    }
  }
}

// A text of words of many lengths, from a fixed seed.
QString Words(int length, unsigned seed) {
  std::mt19937 random(seed);
  QString text;
  while (text.size() < length) {
    const int letters = 1 + static_cast<int>(random() % 9);
    for (int i = 0; i < letters; ++i) text += QChar(static_cast<char16_t>(u'A' + random() % 26));
    text += random() % 17 == 0 ? QStringLiteral("-") : QStringLiteral(" ");
  }
  text.truncate(length);
  return text;
}

TEST(TransmitTextBoxRows, AfterEditsAreWhatAFreshLayoutGives) {
  const CharacterWidths widths(StationFont());
  const TextRows::Measure measure{&widths, 615};
  QString text = Words(20000, 7);
  TextRows rows;
  rows.Lay(text, measure);
  std::mt19937 random(11);
  const auto edit = [&](int at, int removed, const QString& added) {
    text.replace(at, removed, added);
    rows.Change(text, measure, at, removed, static_cast<int>(added.size()));
  };
  for (int round = 0; round < 300; ++round) {
    const int size = static_cast<int>(text.size());
    switch (round % 5) {
      case 0:  // a character sent, from the front
      case 1:
        edit(0, 1, {});
        break;
      case 2:  // a word typed somewhere
        edit(static_cast<int>(random() % size), 0, QStringLiteral("QRZ? "));
        break;
      case 3:  // a stretch cut out
        edit(static_cast<int>(random() % (size - 300)), static_cast<int>(random() % 300), {});
        break;
      case 4:  // a line broken, or a long word pasted, at the end
        edit(size, 0, round % 2 ? QStringLiteral("\nNEW LINE ") : QString(150, u'W'));
        break;
    }
    TextRows fresh;
    fresh.Lay(text, measure);
    ASSERT_EQ(RowStarts(rows), RowStarts(fresh)) << "after round " << round;
  }
}

// Paragraphs of many lengths, among them one of thousands of rows and empty ones.
QString Paragraphs(unsigned seed) {
  std::mt19937 random(seed);
  QString text;
  const int lengths[] = {400, 400, 5, 70, 0, 150, 30000, 2, 900, 0, 0, 60};
  for (int length : lengths) {
    text += Words(length, random());
    text += u'\n';
  }
  return text + Words(200, random());
}

// The top row that brings a caret's row from below into sight, as the box worked it out when it
// walked the paragraphs back from the caret: the rows above it counted paragraph by paragraph
// until they fill the box, then lines of that paragraph dropped off the top until it fits.
int TopWalkingBack(const TransmitTextBox& box, int row, const CharacterWidths& widths) {
  const auto startsParagraph = [&](int r) {
    return r == 0 || box.Text().at(box.Rows().Start(r) - 1) == u'\n';
  };
  const auto paragraphFirstRow = [&](int r) {
    while (!startsParagraph(r)) --r;
    return r;
  };
  const double areaHeight = box.contentsRect().height();
  const double inkHeight = widths.Ascent() + widths.Descent();
  const double height = widths.LineHeight();
  int first = paragraphFirstRow(row);
  double reach = (row - first) * height + inkHeight;
  int following = first;
  while (reach < areaHeight && first > 0) {
    following = first;
    const int previous = paragraphFirstRow(first - 1);
    reach += (first - previous) * height;
    first = previous;
  }
  const double above = first == 0 ? -4 : 0;  // the box's margin above its first row
  int rowsInParagraph = 1;
  while (first + rowsInParagraph < box.Rows().Count() && !startsParagraph(first + rowsInParagraph))
    ++rowsInParagraph;
  int line = 0;
  while (line < rowsInParagraph && reach - above - line * height > areaHeight) ++line;
  const int top = line < rowsInParagraph ? first + line : following;
  const int rowsInSight =
      std::max(1, static_cast<int>(std::floor((areaHeight - 4 - 1) / widths.LineHeight())));
  return std::clamp(top, 0, std::max(0, box.Rows().Count() - rowsInSight));
}

TEST(TransmitTextBoxRows, TheCaretBroughtIntoSightStandsWhereWalkingBackPutsIt) {
  // Boxes of the station's size, of three and of one row, and one lower than a row's ink, at
  // two sizes of type.
  const struct {
    QSize size;
    double points;
  } boxes[] = {{{625, 41}, 8}, {{301, 60}, 8}, {{301, 20}, 8}, {{301, 12}, 8}, {{500, 70}, 11.5}};
  for (const auto& b : boxes) {
    TransmitTextBox box(nullptr);
    box.setFont(StationFont(b.points));
    box.resize(b.size);
    box.show();
    Settle();
    const CharacterWidths widths(box.font());
    box.SetText(Paragraphs(3));
    std::mt19937 random(9);
    const int length = static_cast<int>(box.Text().size());
    // From the top to the end, as typing after a character sent goes, then from all over, and
    // down the first paragraphs row by row.
    std::vector<int> places{length, 0, length};
    for (int i = 0; i < 300; ++i) places.push_back(static_cast<int>(random() % (length + 1)));
    for (int place = 0; place < 1500; place += 7) places.push_back(place);
    // And from the top to each of the first rows.
    for (int row = 1; row < 40; ++row) {
      places.push_back(0);
      places.push_back(box.Rows().Start(row));
    }
    for (int i = 1; i < static_cast<int>(places.size()); ++i) {
      box.Select(places[i - 1], places[i - 1]);
      const int from = box.TopRow();
      box.Select(places[i], places[i]);
      const int row = box.Rows().RowOf(places[i]);
      if (box.TopRow() == from) continue;  // in sight already
      if (row < from) {
        EXPECT_EQ(box.TopRow(), row);
        continue;
      }
      ASSERT_EQ(box.TopRow(), TopWalkingBack(box, row, widths))
          << "caret at " << places[i] << " (row " << row << ") from top row " << from << " in "
          << b.size.width() << "x" << b.size.height();
    }
  }
}

TEST(TransmitTextBoxRows, CharactersSentLeaveTheOtherRowsWhereTheyWere) {
  const CharacterWidths widths(StationFont());
  const TextRows::Measure measure{&widths, 615};
  // A phrase said over and over, whose rows a fresh layout moves by a word as it is sent, and
  // paragraphs of words, typed on at the end meanwhile.
  QString phrase;
  while (phrase.size() < 20000) phrase += QStringLiteral("CQ CQ DE NOCALL TEST ");
  const QString texts[] = {phrase, Paragraphs(5).left(40000)};
  for (QString text : texts) {
    TextRows rows;
    rows.Lay(text, measure);
    std::mt19937 random(13);
    for (int round = 0; round < 4000 && text.size() > 1; ++round) {
      if (round % 97 == 96) {
        // The operator types on at the end.
        const int at = static_cast<int>(text.size());
        text += QStringLiteral("QRZ? ");
        rows.Change(text, measure, at, 0, 5);
      } else {
        const int units = round % 50 == 0 ? 1 + static_cast<int>(random() % 120) : 1;
        const std::vector<int> before = RowStarts(rows);
        const int cut = std::min(units, static_cast<int>(text.size()));
        text.remove(0, cut);
        rows.CutFront(text, cut);
        // Every row but the first where it was, less the characters sent; the rows emptied
        // gone.
        std::vector<int> kept;
        for (size_t i = 1; i < before.size(); ++i) {
          if (before[i] > cut) kept.push_back(before[i] - cut);
        }
        const std::vector<int> now = RowStarts(rows);
        ASSERT_EQ(now.front(), 0);
        ASSERT_EQ(std::vector<int>(now.begin() + 1, now.end()), kept) << "round " << round;
      }
      // What follows the first row is laid out as a fresh layout lays it, and the first
      // paragraph is told right.
      if (round % 40 != 0) continue;
      const std::vector<int> now = RowStarts(rows);
      if (now.size() > 1) {
        TextRows rest;
        rest.Lay(text.mid(now[1]), measure);
        std::vector<int> expected{0};
        for (int start : RowStarts(rest)) expected.push_back(start + now[1]);
        ASSERT_EQ(now, expected) << "round " << round;
      }
      int firstParagraphRows = rows.Count();
      for (int row = 1; row < rows.Count(); ++row) {
        if (text.at(rows.Start(row) - 1) == u'\n') {
          firstParagraphRows = row;
          break;
        }
      }
      ASSERT_EQ(rows.FirstParagraphRows(), firstParagraphRows) << "round " << round;
    }
  }
}

TEST(TransmitTextBoxRows, TheStationsCutsLeaveTheRowsAndTheOperatorsDeleteWrapsAfresh) {
  TwoBoxes two;
  QString phrase;
  while (phrase.size() < 3000) phrase += QStringLiteral("CQ CQ DE NOCALL TEST ");
  two.SetText(phrase);
  TransmitTextBox& box = two.box;
  for (int sent = 0; sent < 60; ++sent) {
    const std::vector<int> before = RowStarts(box.Rows());
    // As the transmitter takes a character, through the station's operations on the box.
    SelectInBox(box, 0, 1);
    ASSERT_EQ(BoxSelectedText(box).size(), 1u);
    RemoveSelected(box);
    SelectInBox(box, BoxTextLength(box), 0);
    std::vector<int> kept{0};
    for (size_t i = 1; i < before.size(); ++i) {
      if (before[i] > 1) kept.push_back(before[i] - 1);
    }
    ASSERT_EQ(RowStarts(box.Rows()), kept) << "character " << sent;
  }
  // The operator's Delete at the front wraps the paragraph as the toolkit's box does.
  box.Select(0, 0);
  QTest::keyClick(&box, Qt::Key_Delete);
  two.toolkit.setPlainText(box.Text());
  Settle();
  EXPECT_EQ(RowStarts(box.Rows()), two.toolkit.RowStarts());
}

TEST(TransmitTextBoxLooks, DrawsThePixelsOfTheToolkitsBox) {
  TwoBoxes two;
  const struct {
    const char* name;
    QString text;
    int selectionStart;
    int selectionEnd;
  } cases[] = {
      {"empty", QString(), 0, 0},
      {"two rows and a bit", QString::fromLatin1(kTexts[0].text), 0, 0},
      {"kerning", QString::fromLatin1(kTexts[3].text), 0, 0},
      {"Latin-1", QString::fromLatin1(kTexts[7].text), 0, 0},
      {"selection within a row", QString::fromLatin1(kTexts[0].text), 3, 17},
      {"selection over a wrap", QString::fromLatin1(kTexts[0].text), 60, 120},
      {"selection ending at a wrap", QString::fromLatin1(kTexts[0].text), 20, 103},
      {"selection over line breaks", QString::fromLatin1(kTexts[5].text), 3, 30},
      {"a row selected whole", QString::fromLatin1(kTexts[0].text) + kTexts[0].text, 90, 230},
  };
  for (const auto& k : cases) {
    two.SetText(k.text);
    two.box.Select(k.selectionStart, k.selectionEnd);
    QTextCursor cursor = two.toolkit.textCursor();
    cursor.setPosition(k.selectionStart);
    cursor.setPosition(k.selectionEnd, QTextCursor::KeepAnchor);
    two.toolkit.setTextCursor(cursor);
    Settle();
    const QImage mine = two.box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage theirs = two.toolkit.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(mine.size(), theirs.size());
    int differing = 0;
    for (int y = 0; y < mine.height(); ++y) {
      for (int x = 0; x < mine.width(); ++x) {
        if (mine.pixel(x, y) != theirs.pixel(x, y)) ++differing;
      }
    }
    if (differing > 0) {
      mine.save(QStringLiteral("/tmp/tbx/mine-%1.png").arg(QString::fromLatin1(k.name)));
      theirs.save(QStringLiteral("/tmp/tbx/theirs-%1.png").arg(QString::fromLatin1(k.name)));
    }
    EXPECT_EQ(differing, 0) << k.name;
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The same keys on both boxes leave the same text, caret and selection.
TEST(TransmitTextBoxKeys, MoveSelectAndEditAsTheToolkitsBox) {
  TwoBoxes two;
  two.SetText(QString::fromLatin1(kTexts[0].text) + QString::fromLatin1(kTexts[5].text));
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
      {"Home", Qt::Key_Home, Qt::NoModifier},
      {"Up", Qt::Key_Up, Qt::NoModifier},
      {"Up", Qt::Key_Up, Qt::NoModifier},
      {"End", Qt::Key_End, Qt::NoModifier},
      {"Left", Qt::Key_Left, Qt::NoModifier},
      {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier},
      {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
      {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
      {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
      {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
      {"Shift+Ctrl+Right", Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier},
      {"Delete", Qt::Key_Delete, Qt::NoModifier},
      {"Down", Qt::Key_Down, Qt::NoModifier},
      {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier},
      {"Right", Qt::Key_Right, Qt::NoModifier},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier},
      {"Shift+End", Qt::Key_End, Qt::ShiftModifier},
      {"Delete", Qt::Key_Delete, Qt::NoModifier},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
  };
  for (const auto& k : keys) {
    QTest::keyClick(&two.box, k.key, k.modifiers);
    QTest::keyClick(&two.toolkit, k.key, k.modifiers);
    const QTextCursor theirs = two.toolkit.textCursor();
    ASSERT_EQ(two.box.Text(), two.toolkit.toPlainText()) << k.name;
    EXPECT_EQ(two.box.Caret(), theirs.position()) << k.name;
    EXPECT_EQ(two.box.Anchor(), theirs.anchor()) << k.name;
  }
  // Typing over the selection, then undoing the typing at once.
  QTest::keyClicks(&two.box, "qrz? ");
  QTest::keyClicks(&two.toolkit, "qrz? ");
  EXPECT_EQ(two.box.Text(), two.toolkit.toPlainText());
  QTest::keyClick(&two.box, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&two.toolkit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(two.box.Text(), two.toolkit.toPlainText());
}

}  // namespace
}  // namespace tarnwick
