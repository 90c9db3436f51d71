// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An objective reader of slow Hell pictures, to measure how weak a signal each display still
// shows readably. A text of random characters of the font is keyed by the transmitter's own
// synthesis onto a tone, brought to a signal-to-noise ratio in Gaussian noise, and painted by
// a display; the reader cuts each character out of the picture at its known timing, in the
// display's row where the tone stands, and names the glyph whose clean rendering by the same
// display correlates best with it (normalised correlation). The character error rate over many
// characters, tones and noise seeds, found at several ratios, gives the ratio at which one
// character in ten is misread.
//
// Signal-to-noise ratios are SNR2500: the tone's power over the noise's power density times
// 2500 Hz, the weak-signal convention. The noise is that of `tarnwick-cli send --noise -30`
// (white, 11025 samples/s, so its density is its power over 5512.5 Hz), or the same noise cut
// at 2.7 kHz as a receiver's filter cuts it, its density below 2.7 kHz unchanged.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::reader {

enum class Noise { White, CutAt2700Hz };

// The displays read: the station's ten channels at the start settings, and the deep view.
enum class DisplayKind { Channels, Deep };
inline constexpr int kDisplayKinds = 2;

std::string NameOf(DisplayKind kind);

// One text sent and read by both displays.
struct ReadCase {
  int speedFactor = 2;   // 1, 2 or 4
  double toneHz = 1000;  // the far station's tone
  std::uint32_t textSeed = 1;
  std::uint32_t noiseSeed = 1;
  Noise noise = Noise::White;
  double snr2500Db = -20.0;
  int characters = 30;
  // The noise's level at the input, as `send --noise` counts it.
  double noiseDb = -30.0;
  // Only the station's channels read (the deep view's count stays 0): for scans that ask of
  // the channels alone.
  bool channelsOnly = false;
};

// Characters misread by each display out of the characters sent.
struct ReadCount {
  int errors[kDisplayKinds] = {};
  int characters = 0;
};

// What the displays make of the clean glyphs of the font on one tone at one speed: the row of
// each display the reader reads, and each glyph's clean rendering in that row. Built once and
// shared by every case of that tone and speed.
class GlyphTemplates {
 public:
  GlyphTemplates(int speedFactor, double toneHz);

  int Row(DisplayKind kind) const { return rows_[static_cast<int>(kind)]; }
  int SpeedFactor() const { return speedFactor_; }
  double ToneHz() const { return toneHz_; }

  // The characters the font tells apart: one code for each distinct glyph (a lower-case
  // letter drawn as its capital is the capital).
  const std::vector<unsigned char>& Codes() const { return codes_; }
  // Glyph `index`'s rendering from its first element on, with the blank blocks after it.
  const std::vector<float>& Template(DisplayKind kind, int index) const {
    return templates_[static_cast<int>(kind)][static_cast<std::size_t>(index)];
  }

 private:
  int speedFactor_;
  double toneHz_;
  std::vector<unsigned char> codes_;
  int rows_[kDisplayKinds] = {};
  std::vector<std::vector<float>> templates_[kDisplayKinds];
};

// Sends `c.characters` random characters and reads them on both displays.
ReadCount ReadText(const ReadCase& c, const GlyphTemplates& templates);

// The character error rates of both displays at one ratio, over every tone and seed given,
// the cases read on `threads` threads.
struct RatePoint {
  double snr2500Db = 0.0;
  double rate[kDisplayKinds] = {};
  int characters = 0;
};
RatePoint ReadAt(double snr2500Db, int speedFactor, Noise noise,
                 const std::vector<const GlyphTemplates*>& tones,
                 const std::vector<std::uint32_t>& seeds, int threads, double noiseDb = -30.0,
                 bool channelsOnly = false);

// The ratio at which `rate` reaches 10 % on the points, ordered from the strongest signal
// down: linear between the last point under 10 % and the first at or over it. NaN when the
// points do not bracket it.
double RatioAtTenPercent(const std::vector<RatePoint>& points, DisplayKind kind);

}  // namespace tarnwick::reader
