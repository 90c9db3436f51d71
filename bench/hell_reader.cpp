// SPDX-License-Identifier: GPL-3.0-or-later
#include "hell_reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string_view>
#include <thread>

#include "hell_text_signal.h"
#include "receiver/deep_hell_display.h"
#include "receiver/live_display.h"
#include "receiver/offline_receiver.h"
#include "receiver/receiver_settings.h"
#include "transmitter/air_path.h"
#include "transmitter/block_synthesis.h"
#include "transmitter/hell_font.h"

namespace tarnwick::reader {

namespace {

// Blank elements before the text (two columns: the deep view's scale settles on the noise)
// and after it.
constexpr int kLead = 28;
// The clean glyphs are rendered this far under full scale: both displays are linear in power
// before their grey scale, so the level only has to keep clear of the 16-bit rounding.
constexpr double kTemplateLevelDb = -20.0;

// A display as the reader sees it: fed one block at a time, it tells this block's power in
// each of its rows (for the clean renderings) and the grey of the pixel it painted there.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Feed(const AudioBlock& block) = 0;
  virtual int Rows() const = 0;
  virtual float Power(int row) const = 0;
  virtual int Grey(int row) const = 0;
};

// The station's ten channels, painted by the very pass of the live receiver at the start
// settings: the pixel is read back from its Hell page.
class ChannelsDisplay final : public Display {
 public:
  ChannelsDisplay() : receiver_(1, kStartSensitivity, kStartThreshold) {}
  void Feed(const AudioBlock& block) override {
    cellRow_ = receiver_.State().HellRow;
    receiver_.Analyse(block, events_);
  }
  int Rows() const override { return kHellChannels; }
  float Power(int row) const override {
    const auto& rows = receiver_.State().SpectrumRow;
    return std::max(rows[static_cast<std::size_t>(kHellFirstRow + 2 * row)],
                    rows[static_cast<std::size_t>(kHellFirstRow + 2 * row + 1)]);
  }
  int Grey(int row) const override {
    return receiver_.Hell().Pixel(0, kHellChannelHeight * row + cellRow_).green;
  }

 private:
  OfflineReceiver receiver_;
  IgnoredAnalysisEvents events_;
  int cellRow_ = 0;
};

// The deep view with its own grey scale, read back from its page.
class DeepDisplay final : public Display {
 public:
  DeepDisplay() : display_(std::make_unique<DeepHellDisplay>(1)) {}
  void Feed(const AudioBlock& block) override {
    cellRow_ = display_->CellRow();
    display_->Analyse(block);
  }
  int Rows() const override { return kDeepLineCount; }
  float Power(int row) const override {
    return display_->View().Lines()[static_cast<std::size_t>(row)];
  }
  int Grey(int row) const override {
    return display_->Page().Pixel(0, kDeepCellHeight * row + cellRow_).green;
  }

 private:
  std::unique_ptr<DeepHellDisplay> display_;
  int cellRow_ = 0;
};

std::unique_ptr<Display> MakeDisplay(DisplayKind kind) {
  if (kind == DisplayKind::Channels) return std::make_unique<ChannelsDisplay>();
  return std::make_unique<DeepDisplay>();
}

// The codes of the distinct glyphs of the font, in code order.
std::vector<unsigned char> DistinctGlyphCodes() {
  std::vector<unsigned char> codes;
  for (int code = kFirstGlyphCode; code <= kLastGlyphCode; ++code) {
    const TGlyph& glyph = *GlyphOf(static_cast<unsigned char>(code));
    const bool seen = std::any_of(codes.begin(), codes.end(), [&](unsigned char other) {
      const TGlyph& g = *GlyphOf(other);
      return g.ColumnCount == glyph.ColumnCount && g.Columns == glyph.Columns;
    });
    if (!seen) codes.push_back(static_cast<unsigned char>(code));
  }
  return codes;
}

// The tone's gain from the transmitter's amplitude to `levelDb` under full scale, as
// AirPath brings it there.
double ToneGain(double levelDb) {
  return 32767.0 * std::pow(10.0, levelDb / 20.0) / kToneAmplitude;
}

std::int16_t ToSample(double value) {
  return static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

// A low-pass of eight poles (Butterworth, 2700 Hz, four biquads from the bilinear transform),
// as a receiver's filter cuts the noise: flat over the Hell band (0.01 dB at 2 kHz), 3 dB down
// at 2.7 kHz, 33 dB at 3.5 kHz and 87 dB at 4.5 kHz, where the band's alias lies.
class NoiseCut {
 public:
  NoiseCut() {
    constexpr double kCutHz = 2700.0;
    const double k = std::tan(std::numbers::pi * kCutHz / kSampleRate);
    for (int i = 0; i < 4; ++i) {
      // The poles of the analogue prototype, pair by pair.
      const double q = 1.0 / (2.0 * std::sin(std::numbers::pi * (2 * i + 1) / 16.0));
      const double norm = 1.0 / (1.0 + k / q + k * k);
      Stage& s = stages_[static_cast<std::size_t>(i)];
      s.b0 = k * k * norm;
      s.b1 = 2.0 * s.b0;
      s.b2 = s.b0;
      s.a1 = 2.0 * (k * k - 1.0) * norm;
      s.a2 = (1.0 - k / q + k * k) * norm;
    }
  }
  double operator()(double x) {
    for (Stage& s : stages_) {
      const double y = s.b0 * x + s.z1;
      s.z1 = s.b1 * x - s.a1 * y + s.z2;
      s.z2 = s.b2 * x - s.a2 * y;
      x = y;
    }
    return x;
  }

 private:
  struct Stage {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  };
  std::array<Stage, 4> stages_{};
};

// The far end of the path: the station's keyed tone brought to the level of the case, in the
// case's noise, as 16-bit samples.
class FarEnd {
 public:
  FarEnd(const ReadCase& c)
      : noise_(c.noise),
        level_(testing::LevelForSnr2500(c.snr2500Db, c.noiseDb)),
        white_(level_, c.noiseDb, c.noiseSeed),
        noiseOnly_(kMinAirLevelDb, c.noiseDb, c.noiseSeed),
        gain_(ToneGain(level_)) {}

  void Apply(AudioBlock& block) {
    if (noise_ == Noise::White) {
      white_.Apply(block);
      return;
    }
    // The same generator's noise, cut, and the tone added after the cut.
    AudioBlock noise{};
    noiseOnly_.Apply(noise);
    for (int i = 0; i < kBlockLength; ++i) {
      block[i] = ToSample(gain_ * block[i] + cut_(noise[i]));
    }
  }

 private:
  Noise noise_;
  double level_;
  AirPath white_;
  AirPath noiseOnly_;
  double gain_;
  NoiseCut cut_;
};

// Normalised correlation of the darkness of a cut with a template over the cut's length; the
// template past its end counts as its last value.
double Correlation(const std::vector<double>& darkness, const std::vector<float>& power) {
  const std::size_t n = darkness.size();
  double meanD = 0.0;
  double meanP = 0.0;
  auto p = [&](std::size_t i) -> double {
    return i < power.size() ? power[i] : (power.empty() ? 0.0 : power.back());
  };
  for (std::size_t i = 0; i < n; ++i) {
    meanD += darkness[i];
    meanP += p(i);
  }
  meanD /= static_cast<double>(n);
  meanP /= static_cast<double>(n);
  double dp = 0.0;
  double dd = 0.0;
  double pp = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = darkness[i] - meanD;
    const double q = p(i) - meanP;
    dp += d * q;
    dd += d * d;
    pp += q * q;
  }
  if (dd <= 0.0 || pp <= 0.0) return -std::numeric_limits<double>::infinity();
  return dp / std::sqrt(dd * pp);
}

}  // namespace

std::string NameOf(DisplayKind kind) {
  return kind == DisplayKind::Channels ? "channels" : "deep";
}

GlyphTemplates::GlyphTemplates(int speedFactor, double toneHz)
    : speedFactor_(speedFactor), toneHz_(toneHz), codes_(DistinctGlyphCodes()) {
  const double gain = ToneGain(kTemplateLevelDb);
  for (int k = 0; k < kDisplayKinds; ++k) {
    const auto kind = static_cast<DisplayKind>(k);
    std::vector<std::vector<float>> rendered;  // [glyph][block × row]
    std::vector<double> rowSums;
    int rows = 0;
    std::vector<std::size_t> lengths;
    for (unsigned char code : codes_) {
      const auto elements = testing::HellElements(
          std::string_view(reinterpret_cast<const char*>(&code), 1), speedFactor, kLead);
      testing::HellTone tone(elements, toneHz);
      auto display = MakeDisplay(kind);
      rows = display->Rows();
      rowSums.resize(static_cast<std::size_t>(rows));
      std::vector<float> powers;
      AudioBlock block{};
      for (std::int64_t b = 0; b < tone.Blocks(); ++b) {
        tone.Block(b, block);
        for (auto& s : block) s = ToSample(gain * s);
        display->Feed(block);
        for (int r = 0; r < rows; ++r) {
          powers.push_back(display->Power(r));
          rowSums[static_cast<std::size_t>(r)] += display->Power(r);
        }
      }
      rendered.push_back(std::move(powers));
      lengths.push_back(elements.size());
    }
    // The row where the clean text stands strongest is the one a reader reads.
    const int row =
        static_cast<int>(std::max_element(rowSums.begin(), rowSums.end()) - rowSums.begin());
    rows_[k] = row;
    for (std::size_t g = 0; g < rendered.size(); ++g) {
      std::vector<float> t;
      for (std::size_t b = kLead; b < lengths[g]; ++b) {
        t.push_back(
            rendered[g][b * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row)]);
      }
      templates_[k].push_back(std::move(t));
    }
  }
}

ReadCount ReadText(const ReadCase& c, const GlyphTemplates& templates) {
  const std::vector<unsigned char>& codes = templates.Codes();
  std::mt19937 random(c.textSeed);
  std::string text;
  std::vector<int> glyphs;
  for (int i = 0; i < c.characters; ++i) {
    const auto g = static_cast<int>(random() % codes.size());
    glyphs.push_back(g);
    text.push_back(static_cast<char>(codes[static_cast<std::size_t>(g)]));
  }
  std::vector<int> starts;
  const auto elements = testing::HellElements(text, c.speedFactor, kLead, &starts);
  starts.push_back(static_cast<int>(elements.size()) - kLead);  // where the last one ends

  testing::HellTone tone(elements, c.toneHz);
  FarEnd far(c);
  const int kinds = c.channelsOnly ? 1 : kDisplayKinds;
  std::unique_ptr<Display> displays[kDisplayKinds] = {
      MakeDisplay(DisplayKind::Channels),
      c.channelsOnly ? nullptr : MakeDisplay(DisplayKind::Deep)};
  std::vector<int> greys[kDisplayKinds];
  AudioBlock block{};
  for (std::int64_t b = 0; b < tone.Blocks(); ++b) {
    tone.Block(b, block);
    far.Apply(block);
    for (int k = 0; k < kinds; ++k) {
      displays[k]->Feed(block);
      greys[k].push_back(displays[k]->Grey(templates.Row(static_cast<DisplayKind>(k))));
    }
  }

  ReadCount count;
  count.characters = c.characters;
  std::vector<double> darkness;
  for (int k = 0; k < kinds; ++k) {
    const auto kind = static_cast<DisplayKind>(k);
    for (int i = 0; i < c.characters; ++i) {
      darkness.assign(greys[k].begin() + starts[static_cast<std::size_t>(i)],
                      greys[k].begin() + starts[static_cast<std::size_t>(i) + 1]);
      for (double& d : darkness) d = 255.0 - d;
      int best = -1;
      double bestCorrelation = -std::numeric_limits<double>::infinity();
      for (int g = 0; g < static_cast<int>(codes.size()); ++g) {
        const double r = Correlation(darkness, templates.Template(kind, g));
        if (r > bestCorrelation) {
          bestCorrelation = r;
          best = g;
        }
      }
      if (best != glyphs[static_cast<std::size_t>(i)]) ++count.errors[k];
    }
  }
  return count;
}

RatePoint ReadAt(double snr2500Db, int speedFactor, Noise noise,
                 const std::vector<const GlyphTemplates*>& tones,
                 const std::vector<std::uint32_t>& seeds, int threads, double noiseDb,
                 bool channelsOnly) {
  std::vector<ReadCase> cases;
  std::vector<const GlyphTemplates*> caseTemplates;
  for (std::size_t t = 0; t < tones.size(); ++t) {
    for (std::uint32_t seed : seeds) {
      ReadCase c;
      c.speedFactor = speedFactor;
      c.toneHz = tones[t]->ToneHz();
      c.textSeed = seed;
      c.noiseSeed = seed * 100u + static_cast<std::uint32_t>(t);
      c.noise = noise;
      c.snr2500Db = snr2500Db;
      c.noiseDb = noiseDb;
      c.channelsOnly = channelsOnly;
      cases.push_back(c);
      caseTemplates.push_back(tones[t]);
    }
  }
  std::vector<ReadCount> counts(cases.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < cases.size(); i = next++) {
      counts[i] = ReadText(cases[i], *caseTemplates[i]);
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  RatePoint point;
  point.snr2500Db = snr2500Db;
  int errors[kDisplayKinds] = {};
  for (const ReadCount& c : counts) {
    point.characters += c.characters;
    for (int k = 0; k < kDisplayKinds; ++k) errors[k] += c.errors[k];
  }
  for (int k = 0; k < kDisplayKinds; ++k) {
    point.rate[k] = point.characters > 0 ? static_cast<double>(errors[k]) / point.characters : 0;
  }
  return point;
}

double RatioAtTenPercent(const std::vector<RatePoint>& points, DisplayKind kind) {
  const int k = static_cast<int>(kind);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const RatePoint& above = points[i - 1];
    const RatePoint& below = points[i];
    if (above.rate[k] < 0.1 && below.rate[k] >= 0.1) {
      const double f = (0.1 - above.rate[k]) / (below.rate[k] - above.rate[k]);
      return above.snr2500Db + f * (below.snr2500Db - above.snr2500Db);
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace tarnwick::reader
