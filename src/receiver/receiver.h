#pragma once

#include <cstdint>
#include <functional>

#include "audio/streams/sound_streams.h"
#include "base/pixel_surface.h"
#include "controls/controls.h"
#include "receiver/analysis_pass.h"
#include "receiver/input_level.h"
#include "state/station_state.h"

namespace tarnwick {

// The receive side on the window's thread: the analysis pass of each captured block, the
// spectrum strip, the ten Hell channels, the overload lamp and the two shading sliders.
// The pictures are plain pixel memory; the window polls their Generation() and redraws.
class Receiver : private AnalysisEvents {
 public:
  static constexpr int kStripWidth = 30;
  static constexpr int kStripHeight = 256;
  static constexpr int kHellWidth = 521;
  static constexpr int kHellHeight = 280;

  Receiver(StationState& state, Controls& controls, SoundStreams& streams);
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // Settings step: the analysis constants, the frequency captions, the taper.
  void SetAnalysisConstants();
  void ShowFrequencyCaptions();
  void FillAnalysisWindow();

  // Start-up steps of the displays.
  void ClearHellPage();  // Image2 shown and white; the HellRow walk is left as it stands
  void FillGrayPalette();
  void SetInitialShading();  // gain from the Sensitivity slider, threshold 0

  void Timer2Timer();  // the receive poll: one analysis pass when a block is waiting
  void Timer1Timer();  // end of the overload flash
  void TrackBar1Change();
  void TrackBar3Change();

  // The recording's turn in every pass, with SpectrumRow filled and before the Hell column.
  void SetAppendRecord(std::function<void()> append) { appendRecord_ = std::move(append); }
  // Called when what the station says of the input's level (state's InputLevel) has changed,
  // after a pass or a move of the Sensitivity, with the Sensitivity it was judged for.
  void SetLevelWatcher(std::function<void(const InputLevelReading&, int sensitivity)> watcher) {
    levelWatcher_ = std::move(watcher);
  }

  // How many captured blocks have been analysed since the station started: a block's coming,
  // for the input level the window shows.
  std::int64_t BlocksAnalysed() const { return blocksAnalysed_; }

  PixelSurface& Image2() { return image2_; }  // the Hell display
  PixelSurface& Image3() { return image3_; }  // the spectrum strip

 private:
  // What the pass reports, as the window shows it.
  void InputOverload() override;
  void AppendRecord() override;
  void ReturnFocusToTyping();
  // The meter's reading into the state, and told when it has changed as shown.
  void UpdateInputLevel();

  StationState& state_;
  Controls& controls_;
  SoundStreams& streams_;
  std::function<void()> appendRecord_;
  std::function<void(const InputLevelReading&, int)> levelWatcher_;
  InputLevelMeter levelMeter_;
  bool overloadedPass_ = false;
  InputLevelReading levelShown_{};
  int levelSensitivity_ = 0;
  PixelSurface image2_{kHellWidth, kHellHeight};
  PixelSurface image3_{kStripWidth, kStripHeight};
  std::int64_t blocksAnalysed_ = 0;
};

}  // namespace tarnwick
