// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/receiver.h"

#include <cmath>
#include <string>

#include "receiver/receiver_settings.h"

namespace tarnwick {

Receiver::Receiver(StationState& state, Controls& controls, SoundStreams& streams)
    : state_(state), controls_(controls), streams_(streams) {}

void Receiver::SetAnalysisConstants() {
  ApplyAnalysisConstants(state_);
}

void Receiver::ShowFrequencyCaptions() {
  const StripEdgeFrequencies edges = StripEdgesOf(state_);
  state_.TextScratch = std::to_string(edges.bottom);
  controls_.SetCaption(Component::Label6, state_.TextScratch);
  state_.TextScratch = std::to_string(edges.top);
  controls_.SetCaption(Component::Label5, state_.TextScratch);
}

void Receiver::FillAnalysisWindow() {
  FillAnalysisTaper(state_.AnalysisWindow);
}

void Receiver::ClearHellPage() {
  controls_.SetVisible(Component::Image2, true);
  image2_.FillWhite();
}

void Receiver::FillGrayPalette() {
  FillGreyLevels(state_.GrayPalette);
}

void Receiver::SetInitialShading() {
  state_.DisplayGain = GainOfSensitivity(controls_.Position(Component::TrackBar1));
  state_.DisplayThreshold = 0.0f;
}

void Receiver::Timer2Timer() {
  streams_.CollectInputBlock();
  if (!state_.InputBlockReady) return;
  // The poll stays off for the pass, so a slow pass is never entered twice.
  controls_.SetEnabled(Component::Timer2, false);
  const int hellRow = state_.HellRow;
  overloadedPass_ = false;
  AnalyseInputBlock(state_, &image3_, image2_, *this,
                    automaticContrast_ ? &hellContrast_ : nullptr);
  ++blocksAnalysed_;
  levelMeter_.Measure(state_.SpectrumRow, overloadedPass_);
  UpdateInputLevel();
  if (deepRunning_) {
    deep_->AlignCellRow(hellRow);
    deep_->Analyse(state_.InputBlock);
  }
  if (afterPass_) afterPass_();
  state_.InputBlockReady = false;
  controls_.SetEnabled(Component::Timer2, true);
}

void Receiver::RunDeepView(bool halfPage, bool page) {
  deepRunning_ = halfPage || page;
  deep_->PaintPages(page, halfPage);
}

void Receiver::SetAutomaticContrast(bool on) {
  if (on && !automaticContrast_) hellContrast_ = NoiseFloorContrast(HellChannelContrast());
  automaticContrast_ = on;
}

void Receiver::UpdateInputLevel() {
  const int sensitivity = controls_.Position(Component::TrackBar1);
  InputLevelReading reading = levelMeter_.Reading(sensitivity);
  state_.InputLevel = reading;
  // Told when it changes as shown, in whole decibels: not at every block's fraction.
  reading.noiseDbfs = std::round(reading.noiseDbfs);
  if (reading == levelShown_ && sensitivity == levelSensitivity_) return;
  levelShown_ = reading;
  levelSensitivity_ = sensitivity;
  if (levelWatcher_) levelWatcher_(state_.InputLevel, sensitivity);
}

void Receiver::InputOverload() {
  overloadedPass_ = true;
  // Red until one Timer1 interval after the last loud block: the count starts again with each
  // one, so a run of loud blocks holds the lamp red and a single one is still seen.
  controls_.SetColour(Component::Label7, kRed);
  controls_.SetEnabled(Component::Timer1, false);
  controls_.SetEnabled(Component::Timer1, true);
}

void Receiver::AppendRecord() {
  if (appendRecord_) appendRecord_();
}

void Receiver::Timer1Timer() {
  controls_.SetColour(Component::Label7, kLampGreen);
  controls_.SetEnabled(Component::Timer1, false);
}

void Receiver::TrackBar1Change() {
  state_.DisplayGain = GainOfSensitivity(controls_.Position(Component::TrackBar1));
  // The lowest level that shows weak signals follows the display's gain.
  UpdateInputLevel();
  ReturnFocusToTyping();
}

void Receiver::TrackBar3Change() {
  state_.DisplayThreshold = static_cast<float>(controls_.Position(Component::TrackBar3));
  ReturnFocusToTyping();
}

void Receiver::ReturnFocusToTyping() {
  // In the recording viewer the transmit text box is hidden; the focus stays on the slider.
  if (state_.LiveViewActive) controls_.GiveFocus(Component::Memo1);
}

}  // namespace tarnwick
