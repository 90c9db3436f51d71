// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// Lowest and highest rates a recording or a raw stream may have. Below 2100 samples/s the
// audio cannot hold the Hell channels (969 to 1022 Hz); above 768000 no sound card records.
inline constexpr int kMinInputRate = 2100;
inline constexpr int kMaxInputRate = 768000;

// The station's samples from audio at another rate: mono floating-point samples (full scale
// ±1) in, 11025 samples/s out, through libsoxr at its high quality (linear phase, 20 bits,
// flat to 91 % of the lower Nyquist frequency), the resampler sox's own rate effect grew into.
// Streaming: samples are fed as they come and the output follows with the filter's delay,
// which the resampler takes out, so the first output sample stands at the first input's time.
class RateConverter {
 public:
  // `inputRate` within [kMinInputRate, kMaxInputRate]; check Error() after.
  explicit RateConverter(double inputRate);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Empty when the converter works; otherwise why it could not be made.
  const std::string& Error() const { return error_; }
  // Takes `count` input samples and appends what they complete of the output to `out`.
  void Feed(const float* samples, std::size_t count, std::vector<float>& out);
  // The input has ended: appends the output still held in the filter.
  void Finish(std::vector<float>& out);
  // Ready for a new signal from its start, as if just made.
  void Restart();

 private:
  void* soxr_ = nullptr;  // soxr_t, kept out of the header
  double ratio_ = 1.0;
  std::string error_;
};

// A floating-point sample (full scale ±1) as a 16-bit sample, rounded to the nearest and held at
// the limits: a recording louder than full scale clips as a sound card would.
std::int16_t SampleOfFloat(float value);

}  // namespace tarnwick
