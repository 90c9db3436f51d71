// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/fake_sound.h"

#include <algorithm>

namespace tarnwick::testing {

namespace {

// A card device takes another card; a file takes none.
bool TakeCard(bool isCard, std::string& card, const std::string& word) {
  if (!isCard || word == card) return false;
  card = word;
  return true;
}

}  // namespace

bool FakeCaptureDevice::ChooseCard(const std::string& word) {
  std::lock_guard lock(mutex_);
  return TakeCard(isCard, card, word);
}

bool FakePlaybackDevice::ChooseCard(const std::string& word) {
  std::lock_guard lock(mutex_);
  return TakeCard(isCard, card, word);
}

bool FakeCaptureDevice::Open(int sampleRate, BufferDone done) {
  std::lock_guard lock(mutex_);
  if (failOpen || std::find(missingCards.begin(), missingCards.end(), card) != missingCards.end()) {
    return false;
  }
  open_ = true;
  ++opens_;
  failure_.clear();
  rate_ = sampleRate;
  done_ = std::move(done);
  return true;
}

void FakeCaptureDevice::AddBuffer(int index, std::int16_t* samples) {
  std::lock_guard lock(mutex_);
  queue_.push_back(Queued{index, samples});
}

void FakeCaptureDevice::Start() {
  std::lock_guard lock(mutex_);
  capturing_ = true;
}

void FakeCaptureDevice::Reset() {
  std::deque<Queued> handedBack;
  BufferDone done;
  {
    std::lock_guard lock(mutex_);
    capturing_ = false;
    handedBack.swap(queue_);
    done = done_;
  }
  for (const Queued& q : handedBack) done(q.index);
}

void FakeCaptureDevice::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  capturing_ = false;
  queue_.clear();
  done_ = nullptr;
}

bool FakeCaptureDevice::Finish(const AudioBlock& block) {
  Queued head{};
  BufferDone done;
  {
    std::lock_guard lock(mutex_);
    if (!open_ || !capturing_ || queue_.empty() || !failure_.empty()) return false;
    head = queue_.front();
    queue_.pop_front();
    std::copy(block.begin(), block.end(), head.samples);
    done = done_;
  }
  done(head.index);
  return true;
}

bool FakeCaptureDevice::TellGap(const InputGap& gap) {
  GapNotice notice;
  {
    std::lock_guard lock(mutex_);
    if (!open_ || !capturing_ || !gapNotice_) return false;
    notice = gapNotice_;
  }
  notice(gap);
  return true;
}

void FakeCaptureDevice::SetGapNotice(GapNotice notice) {
  std::lock_guard lock(mutex_);
  gapNotice_ = std::move(notice);
}

bool FakeCaptureDevice::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool FakeCaptureDevice::IsCapturing() const {
  std::lock_guard lock(mutex_);
  return capturing_;
}

std::vector<int> FakeCaptureDevice::QueuedIndexes() const {
  std::lock_guard lock(mutex_);
  std::vector<int> out;
  for (const Queued& q : queue_) out.push_back(q.index);
  return out;
}

int FakeCaptureDevice::OpenRate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

void FakeCaptureDevice::Fail(const std::string& why) {
  FailureNotice notice;
  {
    std::lock_guard lock(mutex_);
    failure_ = why;
    notice = notice_;
  }
  if (notice) notice();
}

std::string FakeCaptureDevice::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void FakeCaptureDevice::SetFailureNotice(FailureNotice notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
}

int FakeCaptureDevice::Opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

bool FakePlaybackDevice::Open(int, BufferDone done) {
  std::lock_guard lock(mutex_);
  if (failOpen || std::find(missingCards.begin(), missingCards.end(), card) != missingCards.end()) {
    return false;
  }
  open_ = true;
  ++opens_;
  failure_.clear();
  done_ = std::move(done);
  return true;
}

void FakePlaybackDevice::Write(int index, const std::int16_t* samples) {
  std::lock_guard lock(mutex_);
  std::copy(samples, samples + kBlockLength, slots_[index].begin());
  if (std::find(queue_.begin(), queue_.end(), index) == queue_.end()) queue_.push_back(index);
}

void FakePlaybackDevice::Pause() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void FakePlaybackDevice::Restart() {
  std::lock_guard lock(mutex_);
  paused_ = false;
}

void FakePlaybackDevice::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  queue_.clear();
  done_ = nullptr;
}

bool FakePlaybackDevice::PlayOne() {
  int index = 0;
  BufferDone done;
  {
    std::lock_guard lock(mutex_);
    if (!open_ || paused_ || queue_.empty() || !failure_.empty()) return false;
    index = queue_.front();
    queue_.pop_front();
    if (keepPlayed) played_.insert(played_.end(), slots_[index].begin(), slots_[index].end());
    ++blocksPlayed_;
    done = done_;
  }
  done(index);
  return true;
}

bool FakePlaybackDevice::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool FakePlaybackDevice::IsPaused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

std::vector<int> FakePlaybackDevice::QueuedIndexes() const {
  std::lock_guard lock(mutex_);
  return std::vector<int>(queue_.begin(), queue_.end());
}

std::vector<std::int16_t> FakePlaybackDevice::Played() const {
  std::lock_guard lock(mutex_);
  return played_;
}

int FakePlaybackDevice::BlocksPlayed() const {
  std::lock_guard lock(mutex_);
  return blocksPlayed_;
}

void FakePlaybackDevice::Fail(const std::string& why) {
  FailureNotice notice;
  {
    std::lock_guard lock(mutex_);
    failure_ = why;
    notice = notice_;
  }
  if (notice) notice();
}

std::string FakePlaybackDevice::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void FakePlaybackDevice::SetFailureNotice(FailureNotice notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
}

int FakePlaybackDevice::Opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

}  // namespace tarnwick::testing
