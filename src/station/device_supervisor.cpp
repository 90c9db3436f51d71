// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/device_supervisor.h"

#include "base/shown_value.h"

namespace tarnwick {

namespace {

constexpr const char* kRetry = "It is tried again every 3 seconds.";
constexpr const char* kNotAgain = "Nothing more is written to it in this run.";
constexpr const char* kEnded =
    "The transmission was ended: PTT and the key line are down, and the text not yet sent is "
    "still in the transmit box.";
// A rig keyed through Hamlib has no key line, and it cannot be seen to take its PTT off when it
// has stopped answering: it is sent again at every opening until it does.
constexpr const char* kEndedWithoutKeyLine =
    "The transmission was ended and the rig sent PTT off (sent again when it answers), and the "
    "text not yet sent is still in the transmit box.";
constexpr const char* kNoKeyNoAir = "Nothing is sent without the key.";

}  // namespace

DeviceSupervisor::DeviceSupervisor(StationState& state, Controls& controls, SoundStreams& streams,
                                   PttPort& ptt, Transmitter& transmitter)
    : state_(state), controls_(controls), streams_(streams), ptt_(ptt), transmitter_(transmitter) {
  ptt_.SetBackHandler(
      [this] { controls_.MessageBox(kStationTitle, "PTT port back: " + ptt_.PortDescription()); });
}

void DeviceSupervisor::Begin() {
  begun_ = true;
  Opened(input_, streams_.CapturedBlocks());
  Opened(output_, streams_.PlayedBuffers());
}

void DeviceSupervisor::Opened(Watch& watch, std::uint64_t count) {
  watch = Watch{};
  watch.lastCount = count;
  watch.quietTicks = kQuietTicks - kFirstBlockTicks;
}

void DeviceSupervisor::Tick() {
  if (!begun_) return;
  LookAtInput(true);
  LookAtOutput(true);
  LookAtPtt();
}

void DeviceSupervisor::SoundFailed() {
  if (!begun_) return;
  LookAtInput(false);
  LookAtOutput(false);
}

bool DeviceSupervisor::Quiet(Watch& watch, bool due, std::uint64_t count, bool tick) {
  if (count != watch.lastCount) {
    watch.lastCount = count;
    watch.quietTicks = 0;
    return false;
  }
  // Nothing due: when blocks are due again (a transmission starts its output's stream, the
  // capture restarts), the first may take as long as after an opening.
  if (!due) {
    watch.quietTicks = kQuietTicks - kFirstBlockTicks;
    return false;
  }
  if (tick) ++watch.quietTicks;
  return watch.quietTicks >= kQuietTicks;
}

void DeviceSupervisor::LookAtInput(bool tick) {
  Watch& w = input_;
  if (w.lost) {
    if (!tick || --w.retryIn > 0) return;
    w.retryIn = kRetryTicks;
    if (!streams_.ReopenCapture()) return;
    Opened(w, streams_.CapturedBlocks());
    controls_.MessageBox(kAudioInputTitle, "Audio input back: receiving again.");
    return;
  }
  if (!streams_.CaptureIsOpen()) {
    // Never opened (said at start-up as "Cannot Open Audio Input Device"): tried again quietly
    // until it comes.
    w.lost = true;
    w.retryIn = kRetryTicks;
    return;
  }
  std::string why = streams_.CaptureFailure();
  const bool due = streams_.CaptureRunning() && !streams_.CaptureWaitsForTheStation();
  if (why.empty() && Quiet(w, due, streams_.CapturedBlocks(), tick)) {
    why = "no sound has come from it for 2 seconds";
  }
  if (why.empty()) return;
  w.lost = true;
  w.retryIn = kRetryTicks;
  controls_.MessageBox(kAudioInputTitle, "Audio input lost: " + why + "\n" + kRetry);
}

void DeviceSupervisor::LookAtOutput(bool tick) {
  Watch& w = output_;
  if (w.lost) {
    if (w.forGood || !tick || --w.retryIn > 0) return;
    w.retryIn = kRetryTicks;
    if (!streams_.ReopenPlayback()) return;
    Opened(w, streams_.PlayedBuffers());
    controls_.MessageBox(kAudioInputTitle, "Audio output back: ready to transmit.");
    return;
  }
  if (!streams_.PlaybackIsOpen()) {
    // Never opened (said at start-up as "Cannot Open Audio Output Device").
    w.lost = true;
    w.retryIn = kRetryTicks;
    w.why = "it could not be opened";
    if (state_.TxActive) transmitter_.EndAfterFault();
    return;
  }
  std::string why = streams_.PlaybackFailure();
  const bool due = streams_.PlaybackRunning() && state_.TxActive;
  if (why.empty() && Quiet(w, due, streams_.PlayedBuffers(), tick)) {
    why = "it has taken no sound for 2 seconds";
  }
  if (!why.empty()) LoseOutput(why);
}

void DeviceSupervisor::LoseOutput(const std::string& why) {
  Watch& w = output_;
  w.lost = true;
  w.retryIn = kRetryTicks;
  w.why = why;
  w.forGood = streams_.PlaybackLostForGood();
  const bool transmitting = state_.TxActive;
  transmitter_.EndAfterFault();
  controls_.MessageBox(kAudioInputTitle, "Audio output lost: " + why + "\n" +
                                             (transmitting ? std::string(Ended()) + "\n" : "") +
                                             (w.forGood ? kNotAgain : kRetry));
}

const char* DeviceSupervisor::Ended() const {
  return ptt_.HasKeyLine() || state_.PttPort == "NONE" ? kEnded : kEndedWithoutKeyLine;
}

void DeviceSupervisor::TxOn() {
  const bool outputLost = output_.lost || !streams_.PlaybackIsOpen();
  if (!outputLost && !ptt_.Missing()) {
    transmitter_.TxOn();
    return;
  }
  // The radio is not keyed for a transmission that nobody would hear, and no audio goes out
  // with the PTT chosen not there to key it: it would come back in the middle of a character.
  // A beacon falling due meanwhile is dropped like one refused for a recording: its text stays
  // in the box, and a single beacon's stop goes with it (a series goes on at its next repeat,
  // up to its stop).
  if (state_.BeaconActive && state_.BeaconStopArmed && !state_.BeaconStartArmed) {
    state_.BeaconStopArmed = false;
    controls_.Clear(Component::Edit12);
  }
  state_.BeaconActive = false;
  if (outputLost) {
    const std::string why = !output_.why.empty() ? output_.why : "it could not be opened";
    controls_.MessageBox(kAudioInputTitle, "Cannot transmit: the audio output is lost (" + why +
                                               ").\nNothing is keyed without audio. " +
                                               (output_.forGood ? kNotAgain : kRetry));
    return;
  }
  controls_.MessageBox(kStationTitle, "Cannot transmit: the PTT is not held (" +
                                          ptt_.PortDescription() + ": " + ptt_.MissingWhy() +
                                          ").\n" + kNoKeyNoAir + " " + kRetry);
}

namespace {

// The operator's word for a sound card, as the messages name it.
std::string CardNamed(const std::string& word, const char* direction) {
  if (word.empty()) return std::string("the default ") + direction;
  std::string named = "\"";
  named += ShownValue(word);
  named += '"';
  return named;
}

}  // namespace

void DeviceSupervisor::InputChosen(const std::string& word) {
  if (streams_.ReopenCapture()) {
    Opened(input_, streams_.CapturedBlocks());
    return;
  }
  input_ = Watch{};
  input_.lost = true;
  input_.retryIn = kRetryTicks;
  controls_.MessageBox(kAudioInputTitle, "Audio input lost: " + CardNamed(word, "input") +
                                             " could not be opened.\n" + kRetry);
}

void DeviceSupervisor::OutputChosen(const std::string& word) {
  if (state_.TxActive) return;
  if (streams_.ReopenPlayback()) {
    Opened(output_, streams_.PlayedBuffers());
    return;
  }
  output_ = Watch{};
  output_.lost = true;
  output_.retryIn = kRetryTicks;
  output_.why = CardNamed(word, "output") + " could not be opened";
  controls_.MessageBox(kAudioInputTitle, "Audio output lost: " + output_.why + ".\n" + kRetry);
}

void DeviceSupervisor::PttLost(const std::string& what) {
  const bool transmitting = state_.TxActive;
  transmitter_.EndAfterFault();
  pttRetryIn_ = kRetryTicks;
  controls_.MessageBox(
      kStationTitle,
      "PTT port lost: " + what + "\n" + (transmitting ? std::string(Ended()) + "\n" : "") + kRetry);
}

void DeviceSupervisor::LookAtPtt() {
  // An opening that answers later is taken at once, or given up once it is overdue.
  ptt_.SettleOpen();
  if (--pttRetryIn_ > 0) return;
  pttRetryIn_ = kRetryTicks;
  if (!ptt_.Missing()) {
    // A port that goes while nothing is sent is found here, before a transmission needs it.
    ptt_.CheckPort();
    return;
  }
  // Said by the back handler once it is held again.
  ptt_.TryReopen();
}

}  // namespace tarnwick
