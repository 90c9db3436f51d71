// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/streams/sound_streams.h"
#include "base/pixel_surface.h"
#include "controls/controls.h"
#include "receiver/analysis_pass.h"
#include "receiver/deep_hell_display.h"
#include "receiver/hell_auto_contrast.h"
#include "receiver/input_level.h"
#include "state/station_state.h"

namespace tarnwick {

// The receive side on the window's thread: the analysis pass of each captured block, the
// spectrum strip, the ten Hell channels, the overload lamp and the two shading sliders.
// The pictures are plain pixel memory; the window polls their Generation() and redraws.
//
// Beside them, two choices of the operator that leave the station's own analysis, its rows and
// its recording as they are: the deep view of the channels' band (deep_hell_display.h), fed
// every captured block after the pass while it runs, and the channels' grey from the noise
// floor instead of the sliders (hell_auto_contrast.h). Both are off at start.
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
  // Called after every pass, and after the deep view has taken the block when it runs, with
  // InputBlock still holding the block.
  void SetAfterPass(std::function<void()> after) { afterPass_ = std::move(after); }

  // Whether the deep view takes each block, and which of its pages it paints: the half-height
  // one for the window, the whole one for the grabs. With neither it does not run, and its
  // pages stand as they are. Each block paints the row of its cells that the Hell display's
  // column paints (HellRow), so a text stands at the same height in both.
  void RunDeepView(bool halfPage, bool page);
  bool DeepViewRunning() const { return deepRunning_; }
  const DeepHellDisplay& Deep() const { return *deep_; }

  // The ten channels shaded by the noise floor they measure (true) or by the two sliders
  // (false, as the station starts). Switched on, the scale measures afresh.
  void SetAutomaticContrast(bool on);
  bool AutomaticContrast() const { return automaticContrast_; }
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
  std::function<void()> afterPass_;
  // Made with the receiver, so that the window can show it from the start; its page is 521
  // columns, as the Hell display's.
  std::unique_ptr<DeepHellDisplay> deep_ = std::make_unique<DeepHellDisplay>(kHellWidth);
  bool deepRunning_ = false;
  NoiseFloorContrast hellContrast_{HellChannelContrast()};
  bool automaticContrast_ = false;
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
