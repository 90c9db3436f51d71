// SPDX-License-Identifier: GPL-3.0-or-later
// The PTT and sound devices dialog on the real window and station: what each choice leaves in
// QUAMBIX.INI and tarnwick.conf, what is refused with the dialog left open, and Test PTT
// keying the port alone and dropping it.
#include "window/ptt_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <fstream>
#include <iterator>
#include <set>

#include "base/settings_file.h"
#include "window/rig_model_box.h"
#include "window_station.h"

namespace tarnwick {
namespace {

using C = Component;
using testing::WaitUntil;

constexpr const char* kById = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
const std::vector<SoundDeviceEntry> kDevices = {
    {"USB Audio CODEC: Audio (hw:1,0)", "the sound card itself, past any sound server"},
    {"pulse", "the PulseAudio sound server (or PipeWire standing in for it)"},
    {"default", "ALSA's default: the sound server, where one runs"}};

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PttDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::Settle(); }

  // The station started on the window, with the menu item wired to a dialog offering these
  // ports and devices.
  bool Start(const std::string& config) {
    if (!w.Start(config)) return false;
    WirePttDialog(w.window, *w.station, [] {
      return PttDialogLists{
          {{"NONE", "NONE"},
           {"COM1", "COM1 (/dev/ttyS0)"},
           {"COM2", "COM2 (/dev/ttyS1)"},
           {kById, std::string(kById) + " (ttyUSB0)"}},
          kDevices,
          kDevices,
          {{1, "Hamlib", "Dummy"}, {1035, "Yaesu", "FT-991"}, {3073, "Icom", "IC-7300"}}};
    });
    return true;
  }
  // File, "PTT and Sound Devices...".
  PttDialog* Open() {
    w.window.PttDialogAction()->trigger();
    return w.window.findChild<PttDialog*>("PttDialog");
  }
  template <class T>
  T* Field(PttDialog* dialog, const char* name) {
    return dialog->findChild<T*>(name);
  }
  void Press(PttDialog* dialog, QDialogButtonBox::StandardButton button) {
    auto* box = Field<QDialogButtonBox>(dialog, "PttButtons");
    QTest::mouseClick(box->button(button), Qt::LeftButton);
  }
  std::string Ini() { return FileText(w.folder.Path() / "QUAMBIX.INI"); }
  std::string Conf() { return FileText(w.folder.Path() / kSettingsFileName); }

  testing::WindowStation w;
};

TEST_F(PttDialogTest, EachChoiceIsKeptWhereSetUpAndTheSettingsFileKeepIt) {
  ASSERT_TRUE(Start("G4ABC COM1"));
  w.serial.existingPorts.insert({"rigctld:127.0.0.1:4599", kById});

  PttDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Field<QComboBox>(dialog, "PttKind")->currentText(), "Serial port RTS");
  EXPECT_EQ(Field<QComboBox>(dialog, "PttSerialPort")->currentText(), "COM1 (/dev/ttyS0)");
  Field<QComboBox>(dialog, "PttKind")->setCurrentIndex(2);
  Field<QLineEdit>(dialog, "PttHost")->setText("127.0.0.1");
  Field<QLineEdit>(dialog, "PttPort")->setText("4599");
  Field<QComboBox>(dialog, "InputDevice")->setCurrentIndex(1);
  Press(dialog, QDialogButtonBox::Ok);
  ASSERT_TRUE(WaitUntil([&] { return w.window.findChild<PttDialog*>("PttDialog") == nullptr; }))
      << "OK closes the dialog";
  EXPECT_EQ(Ini(), "G4ABC NONE");
  EXPECT_EQ(Conf(),
            "ptt = rigctld:127.0.0.1:4599\ninput-device = USB Audio CODEC: Audio (hw:1,0)\n");
  EXPECT_EQ(w.serial.openPort, "rigctld:127.0.0.1:4599") << "the rig is keyed at once";
  EXPECT_EQ(w.capture.card, "USB Audio CODEC: Audio (hw:1,0)") << "the input is used at once";
  EXPECT_TRUE(w.capture.IsOpen());

  dialog = Open();
  EXPECT_EQ(Field<QComboBox>(dialog, "PttKind")->currentText(), "rigctld");
  EXPECT_EQ(Field<QLineEdit>(dialog, "PttPort")->text(), "4599");
  EXPECT_EQ(Field<QComboBox>(dialog, "InputDevice")->currentText(),
            "USB Audio CODEC: Audio (hw:1,0) - the sound card itself, past any sound server");
  Field<QComboBox>(dialog, "PttKind")->setCurrentIndex(1);
  Field<QComboBox>(dialog, "PttSerialPort")->setCurrentIndex(1);  // COM2
  Field<QComboBox>(dialog, "InputDevice")->setCurrentIndex(0);    // Default
  Press(dialog, QDialogButtonBox::Apply);
  EXPECT_EQ(Ini(), "G4ABC COM2");
  EXPECT_EQ(Conf(), "") << "no PTT line, and the default device is no line";
  EXPECT_EQ(w.serial.openPort, "COM2");
  EXPECT_EQ(w.capture.card, "");
  EXPECT_TRUE(dialog->isVisible()) << "Apply leaves the dialog open";
  EXPECT_EQ(dialog->Result().toStdString(),
            "Kept: PTT serial:COM2, input Default, output Default, dial offset 0 Hz, clock 0 ppm");

  Field<QComboBox>(dialog, "PttSerialPort")->setCurrentIndex(2);  // the by-id name
  Press(dialog, QDialogButtonBox::Apply);
  EXPECT_EQ(Ini(), "G4ABC NONE");
  EXPECT_EQ(Conf(), std::string("ptt = serial:") + kById + "\n");
  EXPECT_EQ(w.serial.openPort, kById);

  // A port typed that the list does not hold is taken as typed.
  Field<QComboBox>(dialog, "PttSerialPort")->setCurrentText("USB3");
  w.serial.existingPorts.insert("USB3");
  Press(dialog, QDialogButtonBox::Apply);
  EXPECT_EQ(Ini(), "G4ABC USB3");
  EXPECT_EQ(w.serial.openPort, "USB3");
  EXPECT_TRUE(w.shown.boxes.empty());
}

// Choosing a rig asked for Hamlib's model number: the models are listed by maker and name, and
// any part of either, or of the number, finds one; the number is what is kept.
// On a laptop's 1280 x 800 screen, the window's text grown to fill it, the dialog stood taller
// than the screen, its OK, Cancel and Apply under the screen's foot. It stands whole on the
// laptop's screen and on the 4K one.
TEST_F(PttDialogTest, TheDialogStandsWholeOnItsScreen) {
  ASSERT_TRUE(Start("G4ABC NONE"));
  for (const char* name : {"laptop", "4K"}) {
    SCOPED_TRACE(name);
    QScreen* screen = testing::ScreenNamed(name);
    if (screen == nullptr) GTEST_SKIP() << "needs the offscreen platform's two screens";
    w.window.setScreen(screen);
    w.window.setGeometry(screen->availableGeometry());
    w.window.SetZoom(std::nullopt);
    testing::Settle();
    PttDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    testing::Settle();
    const QRect room = screen->availableGeometry();
    EXPECT_TRUE(room.contains(dialog->frameGeometry()))
        << dialog->frameGeometry().y() << " + " << dialog->frameGeometry().height() << " in "
        << room.height();
    QPushButton* ok = Field<QDialogButtonBox>(dialog, "PttButtons")->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(room.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
    // Its text no smaller than the desktop's.
    EXPECT_GE(QFontInfo(dialog->font()).pointSizeF(), QFontInfo(QApplication::font()).pointSizeF());
    dialog->close();
    testing::Settle();
  }
}

TEST_F(PttDialogTest, ARigIsFoundByMakerAndNameAndKeptByItsNumber) {
  ASSERT_TRUE(Start("G4ABC COM1"));
  PttDialog* dialog = Open();
  Field<QComboBox>(dialog, "PttKind")->setCurrentIndex(3);
  auto* model = Field<RigModelBox>(dialog, "PttModel");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->count(), 3);
  EXPECT_EQ(model->itemText(1), "Yaesu FT-991 (1035)");
  QCompleter* finder = model->completer();
  ASSERT_NE(finder, nullptr);
  // The list of models found is a window of its own, in the box's text.
  QFont big = model->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  model->setFont(big);
  EXPECT_EQ(finder->popup()->font().pointSizeF(), big.pointSizeF());
  const struct {
    const char* typed;
    std::vector<QString> found;
  } cases[] = {
      {"ft-99", {"Yaesu FT-991 (1035)"}},
      {"icom", {"Icom IC-7300 (3073)"}},
      {"1035", {"Yaesu FT-991 (1035)"}},
      {"ic-", {"Icom IC-7300 (3073)"}},
  };
  for (const auto& c : cases) {
    finder->setCompletionPrefix(c.typed);
    std::vector<QString> found;
    for (int row = 0; finder->setCurrentRow(row); ++row)
      found.push_back(finder->currentCompletion());
    EXPECT_EQ(found, c.found) << c.typed;
  }
  model->setCurrentIndex(1);
  Field<QLineEdit>(dialog, "PttRigDevice")->setText("/dev/ttyUSB0");
  w.serial.existingPorts.insert("hamlib:1035:/dev/ttyUSB0");
  Press(dialog, QDialogButtonBox::Apply);
  EXPECT_EQ(Conf(), "ptt = hamlib:1035:/dev/ttyUSB0\n") << dialog->Result().toStdString();

  // Opened again, the rig kept is shown by its name; a number the list does not hold is taken
  // as the number it is.
  dialog->reject();
  ASSERT_TRUE(WaitUntil([&] { return w.window.findChild<PttDialog*>("PttDialog") == nullptr; }));
  dialog = Open();
  model = Field<RigModelBox>(dialog, "PttModel");
  EXPECT_EQ(model->currentText(), "Yaesu FT-991 (1035)");
  model->setEditText("2");
  EXPECT_EQ(model->ModelNumber(), "2");
}

// "Default / pulse / default": each entry says what it is.
TEST_F(PttDialogTest, EachSoundDeviceSaysWhatItIs) {
  ASSERT_TRUE(Start("G4ABC COM1"));
  PttDialog* dialog = Open();
  for (const char* name : {"InputDevice", "OutputDevice"}) {
    auto* devices = Field<QComboBox>(dialog, name);
    ASSERT_EQ(devices->count(), 4);
    std::set<QString> texts;
    for (int i = 0; i < devices->count(); ++i) texts.insert(devices->itemText(i));
    EXPECT_EQ(texts.size(), 4u) << "no two alike";
    EXPECT_TRUE(devices->itemText(0).startsWith("Default - "))
        << devices->itemText(0).toStdString();
    EXPECT_EQ(devices->itemText(2),
              "pulse - the PulseAudio sound server (or PipeWire standing in for it)");
    EXPECT_EQ(devices->itemText(3), "default - ALSA's default: the sound server, where one runs");
  }
  // What is kept is the device's name.
  Field<QComboBox>(dialog, "InputDevice")->setCurrentIndex(2);
  Press(dialog, QDialogButtonBox::Apply);
  EXPECT_EQ(Conf(), "input-device = pulse\n");
  EXPECT_EQ(w.capture.card, "pulse");
}

TEST_F(PttDialogTest, BadFieldsAreRefusedAndTheDialogStaysOpen) {
  const struct {
    const char* what;
    int kind;
    const char* field;
    const char* value;
    const char* said;
  } cases[] = {
      {"rigctld, no host", 2, "PttHost", "", "host"},
      {"rigctld, port 0", 2, "PttPort", "0", "1 to 65535"},
      {"rigctld, port 70000", 2, "PttPort", "70000", "1 to 65535"},
      {"rigctld, port a word", 2, "PttPort", "rig", "1 to 65535"},
      {"hamlib, model a word", 3, "PttModel", "IC-7300", "model"},
      {"hamlib, baud a word", 3, "PttBaud", "fast", "baud"},
      {"cm108, no device", 4, "PttCm108Device", " ", "device"},
      {"dial offset in words", 0, "DialOffset", "5 Hz", "dial offset is a number of hertz"},
      {"dial offset beyond a megahertz", 0, "DialOffset", "2e6", "-1000000 to 1000000"},
      {"clock error out of bounds", 0, "SoundClockPpm", "1500", "ppm from -1000 to 1000"},
      {"clock error not a number", 0, "SoundClockPpm", "nan", "ppm from -1000 to 1000"},
  };
  ASSERT_TRUE(Start("G4ABC COM1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PttDialog* dialog = Open();
    Field<QComboBox>(dialog, "PttKind")->setCurrentIndex(c.kind);
    // The other fields of the kind are good, so only the one named is wrong.
    Field<RigModelBox>(dialog, "PttModel")->ShowModel("1");
    Field<QLineEdit>(dialog, "PttRigDevice")->setText("/dev/ttyUSB0");
    if (auto* model = Field<RigModelBox>(dialog, c.field)) {
      model->setEditText(c.value);
    } else {
      Field<QLineEdit>(dialog, c.field)->setText(c.value);
    }
    Press(dialog, QDialogButtonBox::Ok);
    testing::Settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Result().contains(c.said)) << dialog->Result().toStdString();
    EXPECT_EQ(Ini(), "G4ABC COM1");
    EXPECT_EQ(w.serial.openPort, "COM1");
    dialog->reject();
    testing::Settle();
  }
}

// The dial put right: the offset and the card's clock error are kept in the settings file, read
// again at the next start, and every frequency the window shows moves with them: the offset
// moves each radio frequency by as much, the clock each audio frequency in proportion.
TEST_F(PttDialogTest, TheDialPutRightIsKeptAndMovesEveryFrequencyTheWindowShows) {
  ASSERT_TRUE(Start("G4ABC COM1"));
  auto* channel5 = w.window.Content()->findChild<QLabel*>("ChannelMark5");
  auto* dialMark = w.window.Content()->findChild<QLabel*>("DialMark");
  ASSERT_NE(channel5, nullptr);
  ASSERT_NE(dialMark, nullptr);
  EXPECT_EQ(channel5->toolTip(), "Channel 5\n995.9 to 999.9 Hz");
  // The rig tells its dial, as a rig's own control does from its thread.
  ASSERT_TRUE(w.serial.dialNotice);
  w.serial.dialNotice(10138700.0);
  ASSERT_TRUE(WaitUntil([&] { return dialMark->isVisible(); }));
  EXPECT_EQ(channel5->toolTip(), "Channel 5\n10.139696 to 10.139700 MHz\n995.9 to 999.9 Hz");
  EXPECT_EQ(dialMark->text().toStdString(),
            "Dial 10.138700 MHz USB    Hell channels 10.139669 to 10.139721 MHz\n"
            "Strip 10.139358 to 10.140047 MHz");

  PttDialog* dialog = Open();
  EXPECT_EQ(Field<QLineEdit>(dialog, "DialOffset")->text(), "0");
  Field<QLineEdit>(dialog, "DialOffset")->setText("+5");
  Press(dialog, QDialogButtonBox::Apply);
  EXPECT_EQ(Conf(), "dial-offset = 5\n");
  // The PTT opened again drops the dial until the rig tells it again.
  w.serial.dialNotice(10138700.0);
  ASSERT_TRUE(WaitUntil([&] { return dialMark->isVisible(); }));
  EXPECT_EQ(channel5->toolTip(), "Channel 5\n10.139701 to 10.139705 MHz\n995.9 to 999.9 Hz");
  EXPECT_EQ(dialMark->text().toStdString(),
            "Dial 10.138705 MHz USB    Hell channels 10.139674 to 10.139726 MHz\n"
            "Strip 10.139363 to 10.140052 MHz");
  EXPECT_TRUE(
      dialMark->toolTip().endsWith("The rig's dial reads 10.138700 MHz, put right by 5.0 Hz"))
      << dialMark->toolTip().toStdString();

  Field<QLineEdit>(dialog, "DialOffset")->setText("0");
  Field<QLineEdit>(dialog, "SoundClockPpm")->setText("100");
  Press(dialog, QDialogButtonBox::Ok);
  EXPECT_EQ(Conf(), "sound-clock-ppm = 100\n");
  EXPECT_EQ(w.State().SoundClockPpm, 100.0);
  EXPECT_EQ(channel5->toolTip(), "Channel 5\n996.0 to 1000.0 Hz")
      << "995.91 and 999.95 Hz measured";

  // Kept for the next start.
  std::ofstream(w.folder.Path() / kSettingsFileName)
      << "dial-offset = -12.5\nsound-clock-ppm = -40\n";
  testing::WindowStation again;
  std::filesystem::copy_file(w.folder.Path() / kSettingsFileName,
                             again.folder.Path() / kSettingsFileName);
  ASSERT_TRUE(again.Start("G4ABC NONE"));
  EXPECT_EQ(again.State().DialOffsetHz, -12.5);
  EXPECT_EQ(again.State().SoundClockPpm, -40.0);
}

TEST_F(PttDialogTest, TestPttKeysThePortForASecondAndDropsIt) {
  ASSERT_TRUE(Start("G4ABC COM1"));
  PttDialog* dialog = Open();
  auto* test = Field<QPushButton>(dialog, "PttTest");
  QTest::mouseClick(test, Qt::LeftButton);
  EXPECT_TRUE(w.serial.rts);
  EXPECT_FALSE(w.serial.dtr);
  EXPECT_FALSE(test->isEnabled());
  EXPECT_TRUE(w.playback.QueuedIndexes().empty()) << "no audio is sent";
  ASSERT_TRUE(WaitUntil([&] { return !w.serial.rts; }, 5000));
  EXPECT_EQ(dialog->Result(), "PTT keyed for 1 s");
  EXPECT_TRUE(test->isEnabled());

  // Closing the dialog within the second drops the PTT at once.
  QTest::mouseClick(test, Qt::LeftButton);
  ASSERT_TRUE(w.serial.rts);
  dialog->reject();
  EXPECT_FALSE(w.serial.rts);
  ASSERT_TRUE(WaitUntil([&] { return w.window.findChild<PttDialog*>("PttDialog") == nullptr; }));

  // A port that goes during the second is told, not reported as keyed.
  dialog = Open();
  test = Field<QPushButton>(dialog, "PttTest");
  QTest::mouseClick(test, Qt::LeftButton);
  ASSERT_TRUE(w.serial.rts);
  w.serial.existingPorts.erase("COM1");
  ASSERT_TRUE(WaitUntil([&] { return test->isEnabled(); }, 5000));
  EXPECT_TRUE(dialog->Result().contains("Input/output error")) << dialog->Result().toStdString();
}

TEST_F(PttDialogTest, OnTheAirTheMenuItemIsOffAndTheDialogChangesNothing) {
  ASSERT_TRUE(Start("G4ABC COM1"));
  QAction* item = w.window.PttDialogAction();
  EXPECT_TRUE(item->isEnabled());
  PttDialog* dialog = Open();
  QTest::keyClicks(w.Widget(C::Memo1), "e");
  w.station->Button4Click();
  ASSERT_TRUE(w.State().TxActive);
  EXPECT_FALSE(item->isEnabled()) << "off as Set Up is";

  QTest::mouseClick(Field<QPushButton>(dialog, "PttTest"), Qt::LeftButton);
  EXPECT_TRUE(dialog->Result().contains("transmitting")) << dialog->Result().toStdString();
  Field<QComboBox>(dialog, "PttSerialPort")->setCurrentIndex(1);
  Press(dialog, QDialogButtonBox::Ok);
  EXPECT_TRUE(dialog->Result().contains("transmitting")) << dialog->Result().toStdString();
  EXPECT_EQ(Ini(), "G4ABC COM1");
  EXPECT_TRUE(w.serial.rts) << "the transmission's PTT stays up";

  w.station->Button5Click();
  ASSERT_TRUE(WaitUntil([&] { return !w.State().TxActive; }));
  EXPECT_TRUE(WaitUntil([&] { return item->isEnabled(); }));
}

}  // namespace
}  // namespace tarnwick
