// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wav/rate_converter.h"

#include <soxr.h>

#include <cmath>

#include "state/station_state.h"

namespace tarnwick {

namespace {

soxr_t Soxr(void* handle) {
  return static_cast<soxr_t>(handle);
}

}  // namespace

RateConverter::RateConverter(double inputRate) : ratio_(kSampleRate / inputRate) {
  if (!(inputRate >= kMinInputRate && inputRate <= kMaxInputRate)) {
    error_ = "a rate of " + std::to_string(inputRate) + " samples/s cannot be converted";
    return;
  }
  soxr_error_t failed = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_ = soxr_create(inputRate, kSampleRate, 1, &failed, &io, &quality, &runtime);
  if (failed != nullptr || soxr_ == nullptr) {
    error_ = std::string("the resampler could not be made: ") + soxr_strerror(failed);
    soxr_ = nullptr;
  }
}

RateConverter::~RateConverter() {
  if (soxr_ != nullptr) soxr_delete(Soxr(soxr_));
}

void RateConverter::Feed(const float* samples, std::size_t count, std::vector<float>& out) {
  if (soxr_ == nullptr) return;
  while (count > 0) {
    // Room for what this input can give, and a little more for what the filter held back.
    const std::size_t room = static_cast<std::size_t>(std::ceil(count * ratio_)) + 64;
    const std::size_t before = out.size();
    out.resize(before + room);
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_process(Soxr(soxr_), samples, count, &used, out.data() + before, room, &made);
    out.resize(before + made);
    if (used == 0 && made == 0) break;  // nothing moves: a fault of the resampler
    samples += used;
    count -= used;
  }
}

void RateConverter::Finish(std::vector<float>& out) {
  if (soxr_ == nullptr) return;
  constexpr std::size_t kRoom = 4096;
  for (;;) {
    const std::size_t before = out.size();
    out.resize(before + kRoom);
    std::size_t made = 0;
    soxr_process(Soxr(soxr_), nullptr, 0, nullptr, out.data() + before, kRoom, &made);
    out.resize(before + made);
    if (made == 0) return;
  }
}

void RateConverter::Restart() {
  if (soxr_ != nullptr) soxr_clear(Soxr(soxr_));
}

std::int16_t SampleOfFloat(float value) {
  // NaN, which a damaged float file may hold, is silence rather than undefined behaviour.
  if (!(value == value)) return 0;
  const float scaled = value * 32768.0f;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(std::lround(scaled));
}

}  // namespace tarnwick
