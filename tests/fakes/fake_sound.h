// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "audio/streams/sound_device.h"
#include "state/station_state.h"

namespace tarnwick::testing {

// A sound input that the test drives: each Finish call fills the buffer at the head of the
// queue and announces it, on the calling thread. Safe to drive from a second thread.
class FakeCaptureDevice : public CaptureDevice {
 public:
  bool failOpen = false;
  // The sound card it stands for (ChooseCard), and the cards that are not there: opening one
  // of them fails. A device that is no card (a file) takes no card.
  std::string card;
  std::vector<std::string> missingCards;
  bool isCard = true;
  bool ChooseCard(const std::string& word) override;

  bool Open(int sampleRate, BufferDone done) override;
  void AddBuffer(int index, std::int16_t* samples) override;
  void Start() override;
  void Reset() override;
  // Forgets the queue and the notification; a Finish running on another thread at the same
  // time is not waited for (the tests join their threads first).
  void Close() override;

  // Fills the head buffer with `block` and announces it. False when capture is stopped, no
  // buffer is queued (the samples are then lost, as on a real card) or the device has failed.
  bool Finish(const AudioBlock& block);
  // Tells of a gap in the input after the block finished last, as a card's device does, on the
  // calling thread. False when capture is stopped or nobody listens.
  bool TellGap(const InputGap& gap);
  void SetGapNotice(GapNotice notice) override;

  // The device fails as a card unplugged does: it delivers nothing more, says why, and tells
  // the station, on the calling thread. Until it is opened again.
  void Fail(const std::string& why);
  std::string Failure() const override;
  void SetFailureNotice(FailureNotice notice) override;
  int Opens() const;

  bool IsOpen() const;
  bool IsCapturing() const;
  std::vector<int> QueuedIndexes() const;
  int OpenRate() const;

 private:
  struct Queued {
    int index;
    std::int16_t* samples;
  };
  mutable std::mutex mutex_;
  BufferDone done_;
  std::deque<Queued> queue_;
  bool open_ = false;
  bool capturing_ = false;
  int rate_ = 0;
  int opens_ = 0;
  std::string failure_;
  FailureNotice notice_;
  GapNotice gapNotice_;
};

// A sound output that the test drives: each PlayOne call plays the head buffer, keeps its
// samples and announces it, on the calling thread.
class FakePlaybackDevice : public PlaybackDevice {
 public:
  bool failOpen = false;
  // As for the capture device.
  std::string card;
  std::vector<std::string> missingCards;
  bool isCard = true;
  bool ChooseCard(const std::string& word) override;
  // Whether Played() keeps every sample; a long run only counts the blocks.
  bool keepPlayed = true;
  // Audio lost for the rest of the run, as a WAV file that could not be written tells it.
  std::string lostAudio;
  std::string LostAudio() const override { return lostAudio; }

  bool Open(int sampleRate, BufferDone done) override;
  void Write(int index, const std::int16_t* samples) override;
  void Pause() override;
  void Restart() override;
  void Close() override;

  // Plays the buffer at the head of the queue. False when paused, closed, failed or nothing
  // is queued.
  bool PlayOne();

  // As for the capture device.
  void Fail(const std::string& why);
  std::string Failure() const override;
  void SetFailureNotice(FailureNotice notice) override;
  int Opens() const;

  bool IsOpen() const;
  bool IsPaused() const;
  std::vector<int> QueuedIndexes() const;
  // Every sample played so far, block after block.
  std::vector<std::int16_t> Played() const;
  int BlocksPlayed() const;

 private:
  mutable std::mutex mutex_;
  BufferDone done_;
  AudioBlock slots_[2]{};
  std::deque<int> queue_;
  std::vector<std::int16_t> played_;
  int blocksPlayed_ = 0;
  bool open_ = false;
  bool paused_ = false;
  int opens_ = 0;
  std::string failure_;
  FailureNotice notice_;
};

}  // namespace tarnwick::testing
