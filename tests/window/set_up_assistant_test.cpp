// SPDX-License-Identifier: GPL-3.0-or-later
// The set-up assistant: offered at a first start after the box that says there is no
// configuration, and from the File menu; each page keeps its choice as the Set-Up panel and the
// PTT dialog keep theirs, and the sound page shows the input's level as it comes in.
#include "window/set_up_assistant.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWizardPage>
#include <fstream>
#include <iterator>

#include "base/settings_file.h"
#include "receiver/test_signals.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using testing::WaitUntil;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SetUpAssistantTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::Settle(); }

  bool Start(const std::string& config) {
    w.beforeShow = [this] {
      WireSetUpAssistant(w.window, *w.station, [] {
        const std::vector<SoundDeviceEntry> devices = {
            {"USB Audio CODEC: Audio (hw:1,0)", "the sound card itself, past any sound server"},
            {"pulse", "the PulseAudio sound server (or PipeWire standing in for it)"}};
        return PttDialogLists{{{"NONE", "NONE"}, {"COM1", "COM1"}, {"COM2", "COM2"}},
                              devices,
                              devices,
                              {{1, "Hamlib", "Dummy"}}};
      });
    };
    return w.Start(config);
  }
  SetUpAssistant* Shown() { return w.window.findChild<SetUpAssistant*>("SetUpAssistant"); }
  template <class T>
  T* Field(const char* name) {
    return Shown()->findChild<T*>(name);
  }
  std::string Ini() { return FileText(w.folder.Path() / "QUAMBIX.INI"); }
  std::string Conf() { return FileText(w.folder.Path() / kSettingsFileName); }
  // One captured block, waited for until the window's poll has analysed it.
  void Hear(const AudioBlock& block) {
    const auto before = w.station->Receive().BlocksAnalysed();
    ASSERT_TRUE(w.capture.Finish(block));
    ASSERT_TRUE(WaitUntil([&] { return w.station->Receive().BlocksAnalysed() > before; }));
    Shown()->LookAtInput();
  }

  testing::WindowStation w;
};

TEST_F(SetUpAssistantTest, AFirstStartOffersItAfterItsBoxAndEachPageKeepsItsChoice) {
  ASSERT_TRUE(Start(""));
  ASSERT_EQ(w.shown.boxes.size(), 1u);
  EXPECT_EQ(w.shown.boxes[0].text, Station::kNoConfigurationText);
  SetUpAssistant* assistant = Shown();
  ASSERT_NE(assistant, nullptr);
  EXPECT_TRUE(assistant->isVisible());
  EXPECT_EQ(assistant->currentId(), SetUpAssistant::kCallsignPage);

  // A callsign that is none stays on its page, saying why; a good one is kept as Set Up keeps it.
  Field<QLineEdit>("AssistantCallsign")->setText("G4 ABC");
  assistant->next();
  EXPECT_EQ(assistant->currentId(), SetUpAssistant::kCallsignPage);
  EXPECT_TRUE(assistant->Result().contains("Invalid Callsign"))
      << assistant->Result().toStdString();
  EXPECT_TRUE(Ini().empty());
  Field<QLineEdit>("AssistantCallsign")->setText("g4abc");
  assistant->next();
  ASSERT_EQ(assistant->currentId(), SetUpAssistant::kPttPage);
  EXPECT_EQ(Ini().substr(0, 6), "G4ABC ") << Ini();
  EXPECT_FALSE(w.station->StartedWithoutConfiguration());

  // Test PTT keys the port chosen on the page, not the one in use before.
  Field<QComboBox>("PttKind")->setCurrentIndex(1);
  Field<QComboBox>("PttSerialPort")->setCurrentIndex(1);  // COM2
  QTest::mouseClick(Field<QPushButton>("PttTest"), Qt::LeftButton);
  EXPECT_EQ(w.serial.openPort, "COM2");
  EXPECT_TRUE(w.serial.rts);
  EXPECT_NE(Ini().find("COM2"), std::string::npos) << Ini();
  ASSERT_TRUE(WaitUntil([&] { return !w.serial.rts; }, 5000));
  EXPECT_EQ(assistant->Result(), "PTT keyed for 1 s");
  assistant->next();
  ASSERT_EQ(assistant->currentId(), SetUpAssistant::kSoundPage);

  // The input's level as it comes in: the noise and the station's word on it, as the I/P Level
  // lamp's tip says them.
  EXPECT_EQ(assistant->LevelShown(), "Measuring the noise ...");
  const auto noise = testing::NoisyTone(12 * kBlockLength, 5);
  for (int i = 0; i < 12; ++i) Hear(testing::BlockAt(noise, i));
  ASSERT_NE(w.State().InputLevel.word, InputLevelWord::Unknown);
  const QString tip = w.Widget(Component::Label7)->toolTip();
  ASSERT_FALSE(tip.isEmpty());
  EXPECT_TRUE(assistant->LevelShown().startsWith("Noise "))
      << assistant->LevelShown().toStdString();
  EXPECT_EQ(assistant->LevelShown().split('\n').first(), tip.split('\n').first());

  // A device chosen is used at once, and Finish keeps the choice.
  auto* input = Field<QComboBox>("InputDevice");
  input->setCurrentIndex(2);
  emit input->activated(2);
  EXPECT_EQ(w.capture.card, "pulse");
  assistant->button(QWizard::FinishButton)->click();
  EXPECT_EQ(Conf(), "input-device = pulse\n");
  ASSERT_TRUE(WaitUntil([&] { return Shown() == nullptr; }));
  EXPECT_FALSE(w.serial.rts);
}

TEST_F(SetUpAssistantTest, AStartWithItsFilesOffersNoneAndTheFileMenuOpensItOffTheAirOnly) {
  ASSERT_TRUE(Start("G4ABC COM1"));
  testing::Settle();
  EXPECT_EQ(Shown(), nullptr);
  QAction* item = w.window.SetUpAssistantAction();
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Field<QLineEdit>("AssistantCallsign")->text(), "G4ABC");
  EXPECT_EQ(Field<QComboBox>("PttSerialPort")->currentText(), "COM1");
  Shown()->reject();
  ASSERT_TRUE(WaitUntil([&] { return Shown() == nullptr; }));

  QTest::keyClicks(w.Widget(Component::Memo1), "e");
  w.station->Button4Click();
  ASSERT_TRUE(w.State().TxActive);
  EXPECT_FALSE(item->isEnabled());
}

TEST_F(SetUpAssistantTest, AnInputThatStopsIsSaidToBringNothing) {
  ASSERT_TRUE(Start("G4ABC NONE"));
  w.window.SetUpAssistantAction()->trigger();
  SetUpAssistant* assistant = Shown();
  ASSERT_NE(assistant, nullptr);
  Hear(AudioBlock{});
  EXPECT_EQ(assistant->LevelShown(), "Measuring the noise ...");
  for (int i = 0; i < 12; ++i) assistant->LookAtInput();
  EXPECT_EQ(assistant->LevelShown(), "Input: nothing comes in");
}

// At 3840 x 2160 the pages' words were cut at their foot: every line stands whole on every page.
TEST_F(SetUpAssistantTest, EveryPageShowsItsWordsWholeWithTheTextGrown) {
  ASSERT_TRUE(Start("G4ABC NONE"));
  w.window.SetUpAssistantAction()->trigger();
  SetUpAssistant* assistant = Shown();
  ASSERT_NE(assistant, nullptr);
  QFont big = assistant->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  assistant->setFont(big);
  assistant->adjustSize();
  for (int page = 0; page < 3; ++page) {
    testing::Settle();
    for (QLabel* label : assistant->currentPage()->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      const int needed =
          label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
      EXPECT_GE(label->height(), needed) << page << ": " << label->text().toStdString();
    }
    assistant->next();
  }
}

// The sound page's title stood twice, over the page and again over its box of devices: each
// page's title is said once on it.
TEST_F(SetUpAssistantTest, EachPageSaysItsTitleOnce) {
  ASSERT_TRUE(Start("G4ABC NONE"));
  w.window.SetUpAssistantAction()->trigger();
  SetUpAssistant* assistant = Shown();
  ASSERT_NE(assistant, nullptr);
  for (int page = 0; page < 3; ++page) {
    testing::Settle();
    QWizardPage* shown = assistant->currentPage();
    const QString title = shown->title();
    int said = 0;
    for (const QGroupBox* box : shown->findChildren<QGroupBox*>()) {
      if (box->isVisible() && box->title() == title) ++said;
    }
    for (const QLabel* label : shown->findChildren<QLabel*>()) {
      if (label->isVisible() && label->text() == title) ++said;
    }
    EXPECT_EQ(said, 0) << title.toStdString() << ": said again under the page's title";
    assistant->next();
  }
}

// Grown by a larger page, the assistant ran past the screen's foot, its buttons out of reach.
TEST_F(SetUpAssistantTest, APageThatGrowsItKeepsItOnItsScreen) {
  ASSERT_TRUE(Start("G4ABC NONE"));
  QScreen* laptop = testing::ScreenNamed("laptop");
  if (laptop == nullptr) GTEST_SKIP() << "needs the offscreen platform's laptop screen";
  w.window.SetUpAssistantAction()->trigger();
  SetUpAssistant* assistant = Shown();
  ASSERT_NE(assistant, nullptr);
  const QRect screen = laptop->availableGeometry();
  assistant->setScreen(laptop);
  assistant->move(screen.right() - assistant->width() + 1,
                  screen.bottom() - assistant->height() + 1);
  for (int page = 1; page < 3; ++page) {
    assistant->next();
    ASSERT_TRUE(WaitUntil([&] { return screen.contains(assistant->frameGeometry()); }))
        << page << ": " << assistant->frameGeometry().y() << " + "
        << assistant->frameGeometry().height();
  }
}

// A rig or rigctld is opened on a worker: a test pressed as the choice is put in use said "not
// held: it is still being opened" and keyed nothing. It keys once the opening has answered.
TEST_F(SetUpAssistantTest, TestPttWaitsForThePttChosenToBeOpened) {
  ASSERT_TRUE(Start("G4ABC NONE"));
  w.window.SetUpAssistantAction()->trigger();
  SetUpAssistant* assistant = Shown();
  ASSERT_NE(assistant, nullptr);
  assistant->next();
  ASSERT_EQ(assistant->currentId(), SetUpAssistant::kPttPage);
  w.serial.opensLater = true;
  Field<QComboBox>("PttKind")->setCurrentIndex(1);
  Field<QComboBox>("PttSerialPort")->setCurrentIndex(1);  // COM2
  auto* test = Field<QPushButton>("PttTest");
  QTest::mouseClick(test, Qt::LeftButton);
  EXPECT_EQ(assistant->Result(), "Opening the PTT ...");
  EXPECT_FALSE(test->isEnabled());
  testing::Settle();
  EXPECT_FALSE(w.serial.rts);
  w.serial.AnswerOpen();
  ASSERT_TRUE(WaitUntil([&] { return w.serial.rts; }, 5000)) << assistant->Result().toStdString();
  EXPECT_EQ(w.serial.openPort, "COM2");
  ASSERT_TRUE(WaitUntil([&] { return !w.serial.rts; }, 5000));
  EXPECT_EQ(assistant->Result(), "PTT keyed for 1 s");
}

// A line said red and then one said plainly came out in the desktop's small print beside the
// grown text of a 4K screen.
TEST_F(SetUpAssistantTest, WhatAPageSaysStandsInTheAssistantsText) {
  ASSERT_TRUE(Start("G4ABC NONE"));
  w.window.SetUpAssistantAction()->trigger();
  SetUpAssistant* assistant = Shown();
  ASSERT_NE(assistant, nullptr);
  QFont big = assistant->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  assistant->setFont(big);
  assistant->next();
  auto* said = Field<QLabel>("AssistantResult");
  QTest::mouseClick(Field<QPushButton>("PttTest"), Qt::LeftButton);  // no PTT chosen
  EXPECT_TRUE(assistant->Result().contains("No PTT")) << assistant->Result().toStdString();
  EXPECT_EQ(said->font().pointSizeF(), big.pointSizeF());
  EXPECT_EQ(said->palette().color(QPalette::WindowText), QColor(0xb0, 0x00, 0x00));
  Field<QComboBox>("PttKind")->setCurrentIndex(1);
  QTest::mouseClick(Field<QPushButton>("PttTest"), Qt::LeftButton);
  EXPECT_EQ(assistant->Result(), "PTT keyed ...");
  EXPECT_EQ(said->font().pointSizeF(), big.pointSizeF());
  EXPECT_NE(said->palette().color(QPalette::WindowText), QColor(0xb0, 0x00, 0x00));
}

TEST(LevelTextTest, SaysTheLampsLineAndWhatToDoLineByLine) {
  const struct {
    InputLevelReading reading;
    const char* said;  // its start
    int lines;
  } cases[] = {
      {{InputLevelWord::Unknown, 0.0}, "Measuring the noise ...", 1},
      {{InputLevelWord::Good, -29.6}, "Noise -30 dBFS: good", 1},
      {{InputLevelWord::TooLow, -52.0},
       "Noise -52 dBFS: too low for weak signals\nWeak signals",
       3},
      {{InputLevelWord::TooHigh, -9.0}, "Noise -9 dBFS: too high, peaks clip\nPeaks reach", 3},
      {{InputLevelWord::Silent, 0.0}, "Input silent\nNothing comes in", 2},
  };
  for (const auto& c : cases) {
    const QString said = LevelText(c.reading, 10);
    EXPECT_TRUE(said.startsWith(c.said)) << said.toStdString();
    EXPECT_EQ(said.count('\n') + 1, c.lines) << said.toStdString();
    EXPECT_TRUE(said.startsWith(QString::fromStdString(LevelLine(c.reading))))
        << said.toStdString();
  }
}

}  // namespace
}  // namespace tarnwick
