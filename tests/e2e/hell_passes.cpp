// SPDX-License-Identifier: GPL-3.0-or-later
#include "hell_passes.h"

#include <QPainter>
#include <cstdlib>
#include <sstream>

#include "publish/grabs/grab_scales.h"
#include "publish/pictures/grab_pictures.h"

namespace tarnwick::testing {

namespace {

// `grey(x, y)` is the grey level of a pixel; the display's palette is grey, red, green and
// blue alike.
template <typename Grey>
HellPasses PassesOfGreys(Grey grey, int passes) {
  HellPasses result;
  for (int channel = 0; channel < kHellChannels; ++channel) {
    std::vector<bool>& printed = result.printed[static_cast<size_t>(channel)];
    printed.resize(static_cast<size_t>(passes));
    for (int p = 0; p < passes; ++p) {
      const int x = p / kHellCellHeight;
      const int y = kHellChannelHeight * channel + kHellCellHeight - 1 - p % kHellCellHeight;
      printed[static_cast<size_t>(p)] = grey(x, y) < 128;
    }
  }
  return result;
}

}  // namespace

QImage HellDisplayOfGrab(const QImage& grab) {
  constexpr int kWidth = 521;
  QImage display(kWidth, kHellChannels * kHellChannelHeight, QImage::Format_RGB32);
  display.fill(Qt::white);
  QPainter painter(&display);
  for (int k = 0; k < kHellChannels; ++k) {
    painter.drawImage(
        QPoint(0, k * kHellChannelHeight), grab,
        QRect(kGrabAreaLeft, kGrabAreaTop + HellChannelTop(k), kWidth, kHellChannelHeight));
  }
  return display;
}

namespace {

constexpr int kSolidChannels[] = {5, 6};
constexpr int kSkirtChannels[] = {4, 7};

// A run of printed passes in one channel, first and last pass.
struct PrintedRun {
  int first;
  int last;
};

// The runs of printed passes of `channel` from pass `from` for `count` passes, numbered from
// `from`.
std::vector<PrintedRun> RunsOf(const HellPasses& passes, int channel, int from, int count) {
  std::vector<PrintedRun> runs;
  for (int p = 0; p < count; ++p) {
    if (!passes.Printed(channel, from + p)) continue;
    if (!runs.empty() && runs.back().last == p - 1) {
      runs.back().last = p;
    } else {
      runs.push_back({p, p});
    }
  }
  return runs;
}

// One channel's passes from `from` for `count`, '#' printed and '.' white.
std::string Drawn(const HellPasses& passes, int channel, int from, int count) {
  std::string line;
  for (int p = from; p < from + count; ++p) line += passes.Printed(channel, p) ? '#' : '.';
  return line;
}

// What disagrees, told in full for the first few and counted for the rest.
class Problems {
 public:
  std::ostream& Add() {
    ++count_;
    return count_ <= 20 ? shown_ : hidden_;
  }
  bool Any() const { return count_ > 0; }
  std::string Told() const {
    std::string told = shown_.str();
    if (count_ > 20) told += "... and " + std::to_string(count_ - 20) + " more\n";
    return told;
  }

 private:
  int count_ = 0;
  std::ostringstream shown_;
  std::ostringstream hidden_;
};

bool PrintedNear(const HellPasses& passes, int channel, int pass) {
  return passes.Printed(channel, pass - 1) || passes.Printed(channel, pass) ||
         passes.Printed(channel, pass + 1);
}

// The problems of one solid channel's runs, or nothing.
std::string RunProblems(const HellPasses& sent, const HellPasses& heard, int channel, int shift) {
  const std::vector<PrintedRun> want = RunsOf(sent, channel, 0, sent.Count());
  const std::vector<PrintedRun> got = RunsOf(heard, channel, shift, sent.Count());
  std::ostringstream problems;
  if (want.empty()) problems << "the sent picture shows nothing here; ";
  if (got.size() != want.size()) {
    problems << got.size() << " runs of printed passes instead of " << want.size();
    return problems.str();
  }
  for (size_t i = 0; i < got.size(); ++i) {
    const int startMove = got[i].first - want[i].first;
    const int endMove = got[i].last - want[i].last;
    if (std::abs(startMove) > 1 || std::abs(endMove) > 1 ||
        startMove != got[0].first - want[0].first || endMove != got[0].last - want[0].last) {
      problems << "run " << i << " moved by " << startMove << " at its start and " << endMove
               << " at its end, run 0 by " << got[0].first - want[0].first << " and "
               << got[0].last - want[0].last << "; ";
    }
  }
  return problems.str();
}

}  // namespace

HellPasses PassesOf(const QImage& picture, int passes) {
  return PassesOfGreys([&](int x, int y) { return qRed(picture.pixel(x, y)); }, passes);
}

HellPasses PassesOf(const PixelSurface& picture, int passes) {
  return PassesOfGreys([&](int x, int y) { return static_cast<int>(picture.Pixel(x, y).red); },
                       passes);
}

::testing::AssertionResult HeardAsSent(const HellPasses& sent, const HellPasses& heard) {
  const int length = sent.Count();
  int shift = -1;
  int fewest = 0;
  for (int s = 0; s + length <= heard.Count(); ++s) {
    int wrong = 0;
    for (int c = 0; c < kHellChannels; ++c) {
      for (int p = 0; p < length; ++p) wrong += sent.Printed(c, p) != heard.Printed(c, s + p);
    }
    if (shift < 0 || wrong < fewest) {
      shift = s;
      fewest = wrong;
    }
  }
  if (shift < 0) {
    return ::testing::AssertionFailure() << "the grabbed picture is shorter than the sent one";
  }

  Problems problems;
  for (int c : kSolidChannels) {
    const std::string runs = RunProblems(sent, heard, c, shift);
    if (!runs.empty()) problems.Add() << "channel " << c << ": " << runs << "\n";
  }
  for (int c = 0; c < kHellChannels; ++c) {
    const bool skirt = c == kSkirtChannels[0] || c == kSkirtChannels[1];
    const bool solid = c == kSolidChannels[0] || c == kSolidChannels[1];
    for (int p = 0; p < heard.Count(); ++p) {
      const bool printed = heard.Printed(c, p);
      const int q = p - shift;  // the same pass in the sent picture
      if (q < 0 || q >= length) {
        if (printed)
          problems.Add() << "channel " << c << ": printed at pass " << p << ", outside the text\n";
      } else if (skirt) {
        if (printed && !PrintedNear(sent, c, q)) {
          problems.Add() << "channel " << c << ": printed at pass " << p
                         << ", not near the sent print\n";
        }
      } else if (!solid && printed != sent.Printed(c, q)) {
        problems.Add() << "channel " << c << ": pass " << p << (printed ? " printed" : " white")
                       << ", unlike the sent picture\n";
      }
    }
  }
  if (!problems.Any()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << problems.Told() << "best fit: the sent picture's pass 0 at the grab's pass " << shift
          << ", " << fewest << " passes unlike; channel by channel, sent above heard:\n";
  for (int c = 0; c < kHellChannels; ++c) {
    failure << c << "  " << Drawn(sent, c, 0, length) << "\n   " << Drawn(heard, c, shift, length)
            << "\n";
  }
  return failure;
}

}  // namespace tarnwick::testing
