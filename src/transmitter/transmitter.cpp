#include "transmitter/transmitter.h"

namespace tarnwick {

Transmitter::Transmitter(StationState& state, Controls& controls, SoundStreams& streams,
                         PttPort& ptt)
    : state_(state), controls_(controls), streams_(streams), ptt_(ptt) {}

// Placeholder bodies: the transmitter is built on top of the foundation.
void Transmitter::FillTables() {}
void Transmitter::ApplySpeedSelection() {}
void Transmitter::TxOn() {}
void Transmitter::TxOff() {}
void Transmitter::Button4Click() {}
void Transmitter::Button5Click() {}
void Transmitter::Button1Click() {}
void Transmitter::Button2Click() {}
void Transmitter::Button6Click() {}
void Transmitter::Button7Click() {}
void Transmitter::SendFile2Click() {}
void Transmitter::RefillOutputBlock(int) {}
void Transmitter::FetchNextCharacter() {}

}  // namespace tarnwick
