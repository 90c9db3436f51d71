// SPDX-License-Identifier: GPL-3.0-or-later
#include "ident/ident_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ident/morse_table.h"

namespace tarnwick {
namespace {

// The ident as it should come out, worked out here from the Morse of each character and the
// timing of the pieces, independently of the builder: where each tone element lies in the
// clip, and the key timeline as a string of 0 and 1.
struct Expected {
  struct Element {
    int start;
    bool dah;
  };
  std::vector<Element> elements;
  int samples = 0;
  std::string ticks;
};

constexpr int kDit = 738;
constexpr int kDah = 2205;
constexpr int kSpace = 4410;

// `morse` holds one entry per character of the text: its dots and dashes, "" for a character
// that sends nothing, " " for a space.
Expected Layout(const std::vector<std::string>& morse) {
  Expected e;
  for (const std::string& c : morse) {
    if (c == " ") {
      e.samples += kSpace;
      e.ticks += "000000";
      continue;
    }
    for (char element : c) {
      const bool dah = element == '-';
      e.elements.push_back({e.samples, dah});
      e.samples += (dah ? kDah : kDit) + kDit;
      e.ticks += dah ? "1110" : "10";
    }
    e.samples += kDah;
    e.ticks += "000";
  }
  return e;
}

std::vector<std::string> WithDe(std::vector<std::string> callsign) {
  std::vector<std::string> text{"-..", ".", " "};
  text.insert(text.end(), callsign.begin(), callsign.end());
  return text;
}

std::string TicksOf(const StationState& s) {
  std::string ticks;
  for (int i = 0; i < s.IdentTickCount; ++i) ticks += s.IdentKeyTicks[i] == 1 ? '1' : '0';
  return ticks;
}

// Checks the clip against the layout: every element begins and ends with the samples of a
// shaped 1000 Hz element, no sample exceeds the peak, and everything outside the elements is
// silent to the end of the store.
void ExpectClip(const StationState& s, const Expected& e, const std::string& name) {
  static const int kRise[] = {3, 26, 65, 89, 53};
  static const int kDahEnd[] = {-89, -65, -26, -3, 0};
  static const int kDitEnd[] = {-54, -57, -29, -6, 0};
  std::vector<bool> inElement(s.IdentAudio.size(), false);
  for (const Expected::Element& el : e.elements) {
    const int n = el.dah ? kDah : kDit;
    for (int j = 0; j < 5; ++j) {
      ASSERT_EQ(s.IdentAudio[el.start + j], kRise[j]) << name << " element at " << el.start;
      ASSERT_EQ(s.IdentAudio[el.start + n - 5 + j], el.dah ? kDahEnd[j] : kDitEnd[j])
          << name << " element at " << el.start;
    }
    for (int j = 0; j < n; ++j) inElement[el.start + j] = true;
  }
  for (std::size_t i = 0; i < s.IdentAudio.size(); ++i) {
    ASSERT_LE(std::abs(s.IdentAudio[i]), 30000) << name << " sample " << i;
    if (!inElement[i]) {
      ASSERT_EQ(s.IdentAudio[i], 0) << name << " sample " << i;
    }
  }
}

TEST(MorseTable, SendsWhatTheStationHasAlwaysSentForEachCharacter) {
  // International Morse for letters, digits and , . / = ?; "-" and "@" send nothing, and
  // : ; < > their procedure signals.
  const std::string signs[] = {
      "--..--", "",      ".-.-.-", "-..-.",  "-----", ".----", "..---",  "...--",
      "....-",  ".....", "-....",  "--...",  "---..", "----.", "...-.-", ".-.-.",
      "-....-", "-...-", ".-.--.", "..--..", "",      ".-",    "-...",   "-.-.",
      "-..",    ".",     "..-.",   "--.",    "....",  "..",    ".---",   "-.-",
      ".-..",   "--",    "-.",     "---",    ".--.",  "--.-",  ".-.",    "...",
      "-",      "..-",   "...-",   ".--",    "-..-",  "-.--",  "--..",
  };
  for (int code = ',', i = 0; code <= 'Z'; ++code, ++i) {
    const MorseEntry e = MorseOf(static_cast<unsigned char>(code));
    std::string sent;
    for (int k = 1; k <= e.count; ++k) sent += ((e.pattern >> (e.count - k)) & 1) ? '-' : '.';
    EXPECT_EQ(sent, signs[i]) << static_cast<char>(code);
  }
  EXPECT_EQ(MorseOf('q').count, MorseOf('Q').count);
  EXPECT_EQ(MorseOf('q').pattern, MorseOf('Q').pattern);
  for (unsigned char c : {'!', '#', '[', '{', '\xE9', ' '}) EXPECT_EQ(MorseOf(c).count, 0) << c;
}

TEST(EdgeRamp, RisesAsARaisedCosineOverOneHundredSamples) {
  auto s = std::make_unique<StationState>();
  FillEdgeRamp(*s);
  EXPECT_EQ(s->EdgeRamp[0], 0.0f);
  EXPECT_NEAR(s->EdgeRamp[1], 0.000247, 0.000001);
  EXPECT_FLOAT_EQ(s->EdgeRamp[50], 0.5f);
  EXPECT_FLOAT_EQ(s->EdgeRamp[100], 1.0f);
  for (int i = 1; i <= 100; ++i) EXPECT_GT(s->EdgeRamp[i], s->EdgeRamp[i - 1]) << i;
}

TEST(BuildIdent, SpellsDeAndTheCallsignInBothForms) {
  const struct {
    const char* callsign;
    std::vector<std::string> morse;  // of the callsign
    int samples;                     // where known by hand; 0 to take the layout's
    int ticks;
    int blockCount;
  } cases[] = {
      {"", {}, 16191, 22, 14},
      {"E", {"."}, 19872, 27, 14},
      {"0000", {"-----", "-----", "-----", "-----"}, 83871, 114, 28},
      {"G4ABC", {"--.", "....-", ".-", "-...", "-.-."}, 0, 0, 28},
      // Characters that send nothing add only the character gap.
      {"-@", {"", ""}, 16191 + 2 * 2205, 22 + 2 * 3, 14},
      // Punctuation with its own signs, and a space inside the text.
      {"/P ?", {"-..-.", ".--.", " ", "..--.."}, 0, 0, 28},
      // Chosen: a lower-case letter goes out as its capital, as the Set-Up panel would have
      // made it; a character with no Morse sends nothing, like "-" and "@".
      {"g4#", {"--.", "....-", ""}, 0, 0, 14},
      // Fourteen characters are identified whole when they fit.
      {"EEEEEEEEEEEEEE", std::vector<std::string>(14, "."), 67725, 92, 28},
  };
  auto s = std::make_unique<StationState>();
  FillEdgeRamp(*s);
  // One state for all: each build replaces the last one whole.
  for (const auto& c : cases) {
    s->Callsign = c.callsign;
    BuildIdent(*s);
    const Expected e = Layout(WithDe(c.morse));
    if (c.samples != 0) {
      ASSERT_EQ(e.samples, c.samples) << c.callsign;
    }
    if (c.ticks != 0) {
      ASSERT_EQ(static_cast<int>(e.ticks.size()), c.ticks) << c.callsign;
    }
    EXPECT_EQ(TicksOf(*s), e.ticks) << c.callsign;
    EXPECT_EQ(s->IdentTickCount, static_cast<int>(e.ticks.size())) << c.callsign;
    EXPECT_EQ(s->IdentBlockCount, c.blockCount) << c.callsign;
    EXPECT_EQ(s->IdentBlockCount, e.samples < 53248 ? 14 : 28) << c.callsign;
    EXPECT_EQ(TicksOf(*s).back(), '0') << "the key line ends off: " << c.callsign;
    ExpectClip(*s, e, c.callsign);
  }
}

TEST(BuildIdent, ALongCallsignStopsAtTheLastWholeCharacterThatFitsEachForm) {
  auto s = std::make_unique<StationState>();
  FillEdgeRamp(*s);
  s->Callsign = "00000000000000";
  BuildIdent(*s);
  // "DE " and six zeros fill 117711 of the 118784 samples that playback ever plays; the
  // timeline holds ten zeros in 252 of its 256 ticks.
  const Expected audio = Layout(WithDe(std::vector<std::string>(6, "-----")));
  const Expected timeline = Layout(WithDe(std::vector<std::string>(10, "-----")));
  EXPECT_EQ(audio.samples, 117711);
  EXPECT_EQ(s->IdentBlockCount, 28);
  ExpectClip(*s, audio, "six zeros");
  EXPECT_EQ(TicksOf(*s), timeline.ticks);
  EXPECT_EQ(s->IdentTickCount, 252);
}

TEST(IdentBlockCountFor, SwitchesToTheLongClassAtThirteenWholeBlocks) {
  EXPECT_EQ(IdentBlockCountFor(0), 14);
  EXPECT_EQ(IdentBlockCountFor(53247), 14);
  EXPECT_EQ(IdentBlockCountFor(53248), 28);
  EXPECT_EQ(IdentBlockCountFor(kIdentPlayedSamples), 28);
}

}  // namespace
}  // namespace tarnwick
