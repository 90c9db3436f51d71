// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>

#include "base/clock.h"
#include "base/rgb.h"
#include "state/input_level.h"

namespace tarnwick {

inline constexpr int kBlockLength = 4096;  // samples per audio block, ~0.3715 s at 11025/s
inline constexpr int kSampleRate = 11025;
inline constexpr int kRowCount = 256;  // spectrum rows per block
inline constexpr int kQueueSlots = 512;
inline constexpr int kIdentAudioLength = 128000;
inline constexpr int kIdentTickSlots = 256;
inline constexpr int kEdgeRampLength = 101;

using AudioBlock = std::array<std::int16_t, kBlockLength>;

using SpectrumRowArray = std::array<float, kRowCount>;

// The station's shared variables: one plain record, owned by the Station and read and written
// on the window's thread. Every field starts at the value the station has before start-up;
// start-up and the settings step then give the values they set.
//
// The sound streams' buffers live with the streams (audio/streams/sound_streams.h), the open
// serial port with the serial lines and the recording file with the recorder: they are
// resources touched by other threads or by the operating system, not plain values.
struct StationState {
  // Sound blocks.
  std::int32_t BlockLength = kBlockLength;
  AudioBlock InputBlock{};  // the last captured block, as the analysis sees it
  bool InputBlockReady = false;

  // Spectrum analysis.
  std::array<std::int32_t, kBlockLength> SampleWindow{};  // decimated: older half, newer half
  std::int32_t InputPos = 0;
  std::int32_t HalfWindowLength = 2048;
  float FftScale = 2048.0f;
  std::array<float, kBlockLength> AnalysisWindow{};
  std::array<std::complex<float>, kBlockLength> FftData{};
  std::int32_t FirstBin = 489;
  std::int32_t LastBin = 1000;
  SpectrumRowArray SpectrumRow{};

  // Live displays.
  std::array<Rgb, 256> GrayPalette{};
  float DisplayGain = 0.0f;
  float DisplayThreshold = 0.0f;
  std::int32_t HellRow = 13;
  // The input's noise in the station's band and the station's word on it, for the displays as
  // they are set (receiver/input_level.h).
  InputLevelReading InputLevel{};

  // Transmitter.
  float PhaseIncrement = 0.0f;  // radians per sample of the 1000 Hz tone
  float PhaseCounter = 0.0f;
  std::array<std::int16_t, kQueueSlots> ElementQueue{};
  std::int32_t QueueCount = 0;
  std::int32_t SpeedFactor = 1;
  std::array<float, kBlockLength> BlockRamp{};
  AudioBlock TuneBlock{};
  AudioBlock KeyedBlock{};
  AudioBlock SilentBlock{};  // never written
  bool TxActive = false;
  bool TuneActive = false;
  bool IdentAudioActive = false;
  std::int32_t TuneBlockCount = 0;
  std::int32_t IdentSeconds = 0;

  // Station configuration.
  std::string Callsign;  // at most 14 characters
  // What keys the transmitter: a port word of QUAMBIX.INI ("COM1", "USB0"), a device path, a
  // PTT through Hamlib ("rigctld:localhost:4532"; see keying/ptt_choice.h), or "NONE".
  std::string PttPort;

  // Serial lines (the port itself is held by the serial lines).
  bool PortOpen = false;
  bool KeyLineOn = false;

  // CW ident.
  std::array<float, kEdgeRampLength> EdgeRamp{};
  std::array<std::int16_t, kIdentAudioLength> IdentAudio{};
  std::array<std::int32_t, kIdentTickSlots> IdentKeyTicks{};
  std::int32_t IdentTickCount = 0;
  std::int32_t IdentBlockCount = 0;
  std::int32_t IdentLastBlock = 0;
  std::int32_t IdentBlockIndex = 0;
  std::int32_t IdentTickIndex = 0;

  std::string TextScratch;  // decimal captions and the CQ call

  // Schedule and beacon.
  std::string BeaconText;  // at most 99 characters
  // The beacon goes out again every so many minutes, up to its stop time; 0 sends it once.
  std::int32_t BeaconEveryMinutes = 0;

  // The radio's dial frequency in hertz, for the frequency scales of the published pictures
  // (the tone heard at f hertz was sent at dial + f, upper sideband); 0 while it is unknown.
  double DialFrequencyHz = 0.0;
  // What the dial reads low, in hertz, and how many parts per million the sound card's clock
  // runs fast: the operator's settings that put every shown frequency right (state/tuning.h).
  double DialOffsetHz = 0.0;
  double SoundClockPpm = 0.0;

  // Recording.
  bool RecordingActive = false;
  std::int32_t RecordCount = 0;
  SpectrumRowArray RecordReadBuffer{};
  std::int32_t ViewBand = 0;
  bool LiveViewActive = true;

  std::int32_t ScheduleSlot = 0;
  LocalDateTime RecordStartTime{};
  LocalDateTime RecordStopTime{};
  LocalDateTime BeaconStartTime{};
  LocalDateTime BeaconStopTime{};
  bool RecordStartArmed = false;
  bool RecordStopArmed = false;
  bool BeaconStartArmed = false;
  bool BeaconStopArmed = false;
  bool BeaconActive = false;
  // A beacon's closing ident is on the air and the beacon's own Tx OFF is still to come.
  bool BeaconClosing = false;
};

}  // namespace tarnwick
