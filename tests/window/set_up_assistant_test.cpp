// The set-up assistant: offered at a first start after the box that says there is no
// configuration, and from the File menu; each page keeps its choice as the Set-Up panel and the
// PTT dialog keep theirs, and the sound page shows the input's level as it comes in.
#include "window/set_up_assistant.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <fstream>
#include <iterator>

#include "base/settings_file.h"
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

  // The input's level as it comes in.
  AudioBlock half;
  half.fill(16384);
  Hear(half);
  EXPECT_EQ(assistant->LevelShown(), "Input: peak -6 dBFS, RMS -6 dBFS");
  AudioBlock loud{};
  loud[7] = 32767;
  Hear(loud);
  EXPECT_TRUE(assistant->LevelShown().contains("overload"))
      << assistant->LevelShown().toStdString();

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
  AudioBlock quiet{};
  quiet[0] = 33;
  Hear(quiet);
  EXPECT_TRUE(assistant->LevelShown().startsWith("Input: peak -60 dBFS"))
      << assistant->LevelShown().toStdString();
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

TEST(LevelTextTest, SaysPeakAndRmsInWholeDecibelsAndAnOverload) {
  const struct {
    BlockLevel level;
    const char* said;
  } cases[] = {
      {{-6.02, -9.03, false}, "Input: peak -6 dBFS, RMS -9 dBFS"},
      {{0.0, -3.0, true},
       "Input: peak 0 dBFS, RMS -3 dBFS - overload: turn the receiver's audio down"},
      {{BlockLevel::kSilentDb, BlockLevel::kSilentDb, false}, "Input: peak -96 dBFS, RMS -96 dBFS"},
  };
  for (const auto& c : cases) EXPECT_EQ(LevelText(c.level), c.said);
}

}  // namespace
}  // namespace tarnwick
