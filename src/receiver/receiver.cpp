#include "receiver/receiver.h"

namespace tarnwick {

Receiver::Receiver(StationState& state, Controls& controls, SoundStreams& streams)
    : state_(state), controls_(controls), streams_(streams) {}

// Placeholder bodies: the receiver is built next.
void Receiver::SetAnalysisConstants() {}
void Receiver::ShowFrequencyCaptions() {}
void Receiver::FillAnalysisWindow() {}
void Receiver::ClearHellPage() {}
void Receiver::FillGrayPalette() {}
void Receiver::SetInitialShading() {}
void Receiver::Timer2Timer() { streams_.CollectInputBlock(); }
void Receiver::Timer1Timer() {}
void Receiver::TrackBar1Change() {}
void Receiver::TrackBar3Change() {}

}  // namespace tarnwick
