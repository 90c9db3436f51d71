// SPDX-License-Identifier: GPL-3.0-or-later
// The station heard by itself: a text sent as the station sends it, written to a WAV file as
// `tarnwick-cli send` writes it, then received from that file as `tarnwick-cli hell` paints it,
// and read back off the Hell picture pixel by pixel against the font.
//
// How the picture lines up with the transmission, in radio terms:
//
// - The WAV starts with three silent blocks (Tx ON's two silent buffers, then the first refill,
//   which finds the queue empty and only then takes the first character), so element e of the
//   text is block 3 + e. After the last element comes one extra element from the queue
//   storage (a blank one) and one closing silent block.
// - Every block is one receive pass and one pixel, and 14 passes one page column, built from
//   the bottom up: pass p paints page column p / 14 at HellRow 13 - p % 14 (and the doubled
//   print 14 rows lower). The receiver has no idea where the sender's columns start, so with
//   three blocks of lead-in each glyph column stands three pixels up the page: bits 0..10
//   land in one page column at HellRow 10..0, bits 11..13 in the next at HellRow 13..11.
// - The receiver's analysis window is two blocks long and slides by one: pass p looks at
//   blocks p - 1 and p, with a raised-cosine taper that fades out the outer half of each. So
//   every tone block is heard by two passes, its own and the next one, about equally.
//
// That is all exact: the file starts on a block boundary, so the receiver's windows and the
// sender's elements never slide against each other, and a silent block is digital zero.
// A tone run of n elements therefore shows as n + 1 marked pixels, whose two end pixels hear
// only one tone block (and its raised-cosine edge) and come out some 9 dB weaker than the
// pixels in between. Whether those two end pixels print depends on how strong the signal is;
// the two cases below take one signal level on either side and check every pixel exactly.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "audio/wav/wav_file.h"
#include "fakes/fake_station.h"
#include "receiver/live_display.h"
#include "receiver/receiver_settings.h"
#include "receiver/wav_hell.h"
#include "station/transmission_render.h"
#include "transmitter/hell_font.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

constexpr std::string_view kText = "CQ";  // C and Q: neither is symmetric left to right, and
                                          // Q's columns are not symmetric top to bottom
constexpr int kLeadInBlocks = 3;
constexpr int kToneChannel = 5;  // 995.9 .. 999.9 Hz: the 1000 Hz tone is at its upper edge

// What went on air in each block of the WAV, worked out from the font alone: whether the
// block carries tone, and which glyph pixel it is, for the messages.
struct OnAir {
  std::vector<bool> tone;
  std::vector<std::string> what;
  bool ToneIn(int block) const {
    return block >= 0 && block < static_cast<int>(tone.size()) && tone[block];
  }
};

OnAir OnAirOf(std::string_view text, int blocks) {
  OnAir air;
  for (int b = 0; b < kLeadInBlocks; ++b) {
    air.tone.push_back(false);
    air.what.push_back("lead-in silence");
  }
  for (char c : text) {
    const TGlyph* glyph = GlyphOf(static_cast<unsigned char>(c));
    for (int col = 0; col < glyph->ColumnCount; ++col) {
      // Bit 0 is the bottom pixel and goes on air first.
      for (int bit = 0; bit < kColumnHeight; ++bit) {
        air.tone.push_back(((glyph->Columns[static_cast<size_t>(col)] >> bit) & 1u) != 0);
        air.what.push_back(std::string(1, c) + " column " + std::to_string(col) + " bit " +
                           std::to_string(bit));
      }
    }
  }
  while (static_cast<int>(air.tone.size()) < blocks) {
    air.tone.push_back(false);
    air.what.push_back("silence after the text");
  }
  return air;
}

int GreyOf(Rgb pixel) {
  return pixel.red;  // the display's palette is grey: red, green and blue alike
}

// Mid-grey: the line between a printed pixel and the white page.
bool IsPrinted(int grey) {
  return grey < 128;
}

// The 28 rows of one channel, '#' printed and '.' white, for a reader of a failed check.
std::string BandOf(const PixelSurface& picture, int channel) {
  std::ostringstream band;
  for (int row = 0; row < kHellChannelHeight; ++row) {
    for (int x = 0; x < picture.Width(); ++x) {
      band << (IsPrinted(GreyOf(picture.Pixel(x, kHellChannelHeight * channel + row))) ? '#' : '.');
    }
    band << '\n';
  }
  return band.str();
}

// Every pass's pixel of `channel`, both copies of the doubled print, against `printed`; a
// failure lists the first disagreements and draws the channel as painted.
::testing::AssertionResult PrintMatches(const PixelSurface& picture, std::int64_t passes,
                                        int channel, const OnAir& air,
                                        const std::function<bool(int pass)>& printed) {
  std::ostringstream out;
  int count = 0;
  for (int p = 0; p < passes; ++p) {
    const int x = p / kHellCellHeight;
    const int hellRow = kHellCellHeight - 1 - p % kHellCellHeight;
    for (int copy = 0; copy < 2; ++copy) {
      const int y = kHellChannelHeight * channel + hellRow + copy * kHellCellHeight;
      const int grey = GreyOf(picture.Pixel(x, y));
      if (IsPrinted(grey) == printed(p)) continue;
      if (++count <= 12) {
        out << "pass " << p << " (" << air.what[static_cast<size_t>(p)] << "), page column " << x
            << " row " << y << ": grey " << grey << ", expected "
            << (printed(p) ? "printed" : "white") << '\n';
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str() << count << " pixels of channel " << channel
                                       << " disagree; the channel as painted:\n"
                                       << BandOf(picture, channel);
}

class RoundTripTest : public ::testing::Test {
 protected:
  // Sends kText at speed 1 into a WAV file as the station sends it.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(WriteTransmissionWav(kText, 1, folder.Path().string(), Wav("sent"), error))
        << error;
  }
  std::string Wav(const std::string& name) const {
    return (folder.Path() / (name + ".wav")).string();
  }
  // Receives a WAV file with the shading sliders where the station starts them, and works out
  // from the font what went on air in each of its blocks.
  void Receive(const std::string& path) {
    received = RenderHellOfWav(path, kStartSensitivity, kStartThreshold);
    ASSERT_TRUE(received.picture) << received.error;
    // The lead-in, the elements, the extra element and the closing silence: the alignment
    // below stands on this count.
    ASSERT_EQ(received.blocks, kLeadInBlocks + ElementCount() + 1 + 1);
    ASSERT_EQ(received.picture->Width(), HellColumnsOf(received.blocks));
    air = OnAirOf(kText, static_cast<int>(received.blocks));
  }
  ::testing::AssertionResult ChannelPrints(int channel, const std::function<bool(int)>& printed) {
    return PrintMatches(*received.picture, received.blocks, channel, air, printed);
  }
  // The sent file as a station far away hears it: every sample divided by `divisor`.
  void WriteWeakerCopy(const std::string& to, int divisor) const {
    WavReader reader;
    ASSERT_TRUE(reader.Open(Wav("sent"))) << reader.Error();
    std::vector<std::int16_t> samples(static_cast<size_t>(reader.FrameCount()));
    ASSERT_EQ(reader.Read(samples.data(), reader.FrameCount()), reader.FrameCount());
    for (std::int16_t& s : samples) s = static_cast<std::int16_t>(s / divisor);
    WavWriter writer;
    ASSERT_TRUE(writer.Open(to)) << writer.Error();
    ASSERT_TRUE(writer.Write(samples.data(), static_cast<std::int64_t>(samples.size())));
    ASSERT_TRUE(writer.Close()) << writer.Error();
  }

  static int ElementCount() {
    int columns = 0;
    for (char c : kText) columns += GlyphOf(static_cast<unsigned char>(c))->ColumnCount;
    return columns * kColumnHeight;
  }

  TempFolder folder;
  WavHellResult received;
  OnAir air;
};

// The signal as sent, at full strength: one tone block in either half of the window is still
// some 30 dB beyond black, and two silent blocks give a spectrum of exact zeros, pure white.
// So a pixel prints exactly when its own block or the block before carries tone: each run
// of tone prints one pixel longer at its top than the font has it. The channels 10 Hz and
// more from the tone (3 and below, 8 and above) see only its skirts and stay light.
TEST_F(RoundTripTest, AtFullStrengthEveryToneBlockPrintsInItsPixelAndTheNext) {
  ASSERT_NO_FATAL_FAILURE(Receive(Wav("sent")));

  EXPECT_TRUE(
      ChannelPrints(kToneChannel, [&](int p) { return air.ToneIn(p - 1) || air.ToneIn(p); }));
  for (int channel : {0, 1, 2, 3, 8, 9}) {
    EXPECT_TRUE(ChannelPrints(channel, [](int) { return false; }));
  }
}

// The same signal 38 dB down (every sample divided by 80), as from a distant station. Now a
// pixel prints only when both halves of its window hold tone: the two end pixels of a run,
// hearing one tone block, stay light (about grey 200 at most), the pixels with tone on both
// sides go black (their value is 2.6 times that of mid-grey); the margin is about 4 dB each
// way. At this level the neighbouring channels, 5 Hz off, stay light too, so the print
// tells the tone's own channel from its neighbours.
TEST_F(RoundTripTest, AWeakSignalPrintsWhereBothHalvesOfTheWindowHoldTone) {
  ASSERT_NO_FATAL_FAILURE(WriteWeakerCopy(Wav("weak"), 80));
  ASSERT_NO_FATAL_FAILURE(Receive(Wav("weak")));

  EXPECT_TRUE(
      ChannelPrints(kToneChannel, [&](int p) { return air.ToneIn(p - 1) && air.ToneIn(p); }));
  for (int channel = 0; channel < kHellChannels; ++channel) {
    if (channel == kToneChannel) continue;
    EXPECT_TRUE(ChannelPrints(channel, [](int) { return false; }));
  }
}

}  // namespace
}  // namespace tarnwick
