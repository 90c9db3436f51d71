// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/offline_receiver.h"

#include "receiver/live_display.h"
#include "receiver/receiver.h"
#include "receiver/receiver_settings.h"

namespace tarnwick {

OfflineReceiver::OfflineReceiver(int hellWidth, int sensitivity, int threshold)
    : state_(std::make_unique<StationState>()), hell_(hellWidth, Receiver::kHellHeight) {
  // The station's start-up values, in the order the station sets them.
  StationState& s = *state_;
  s.InputBlockReady = false;
  ApplyAnalysisConstants(s);
  FillAnalysisTaper(s.AnalysisWindow);
  hell_.FillWhite();
  s.HellRow = kHellCellHeight - 1;
  FillGreyLevels(s.GrayPalette);
  s.DisplayGain = GainOfSensitivity(sensitivity);
  s.DisplayThreshold = static_cast<float>(threshold);
}

void OfflineReceiver::Analyse(const AudioBlock& block, AnalysisEvents& events) {
  state_->InputBlock = block;
  state_->InputBlockReady = true;
  AnalyseInputBlock(*state_, nullptr, hell_, events);
  state_->InputBlockReady = false;
}

}  // namespace tarnwick
