// SPDX-License-Identifier: GPL-3.0-or-later
#include "keying/hamlib_lines.h"

#include <hamlib/rig.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tarnwick {

struct HamlibLines::Keying {
  // Every PTT change asked for is numbered, on the caller's thread; the rig's worker (or an
  // older one still finishing) notes the last PTT off it saw the rig take.
  std::uint64_t asked = 0;  // caller's thread only
  std::atomic<std::uint64_t> lastOn{0};
  std::atomic<std::uint64_t> offTaken{0};
  // HACK: Hamlib 4.5 formats every debug message into one buffer that all threads share, at any
  // debug level (Hamlib issue #678; fixed upstream by pull request #2105, in 4.7.3), so calls
  // on two workers at once (a worker held up while a newer one opens the rig again, or the
  // exit's own connection) race there. Every call on a rig of these lines takes its turn.
  std::mutex hamlibTurn;

  std::uint64_t Ask(bool on) {
    const std::uint64_t n = ++asked;
    if (on) lastOn.store(n);
    return n;
  }
  void Took(std::uint64_t n) {
    std::uint64_t seen = offTaken.load();
    while (seen < n && !offTaken.compare_exchange_weak(seen, n)) {
    }
  }
  bool MayBeKeyed() const { return lastOn.load() > offTaken.load(); }
};

struct HamlibLines::Notices {
  std::mutex mutex;
  std::function<void()> failure;
  std::function<void()> opened;
  std::function<void(double)> dial;

  // Each called under the lock, so that a notice cleared is not running either.
  void Failure() {
    std::lock_guard lock(mutex);
    if (failure) failure();
  }
  void Opened() {
    std::lock_guard lock(mutex);
    if (opened) opened();
  }
  void Dial(double hertz) {
    std::lock_guard lock(mutex);
    if (dial) dial(hertz);
  }
};

struct HamlibLines::Rig {
  enum class Stage { Opening, Held, Failed, LetGo };

  RIG* rig = nullptr;     // touched on the worker only
  bool readsDial = true;  // worker only
  bool readsPtt = true;   // worker only
  std::atomic<Stage> stage{Stage::Opening};
  // Readings asked for and not yet made: a rig that answers takes well under a check.
  std::atomic<int> readingsDue{0};
  std::shared_ptr<Keying> keying;
  std::shared_ptr<Notices> notices;
  mutable std::mutex mutex;
  std::string why;

  // A rig held that stops doing what it is asked: told once.
  void Fail(const std::string& what) {
    Stage held = Stage::Held;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!stage.compare_exchange_strong(held, Stage::Failed)) return;
      why = what;
    }
    notices->Failure();
  }
  void SetWhy(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    why = what;
  }
  std::string Why() const {
    std::lock_guard<std::mutex> lock(mutex);
    return why;
  }
};

namespace {

using Stage = HamlibLines::Rig::Stage;

std::string RigError(int code) {
  // rigerror() of Hamlib 4.5 adds its whole debug trace to the words; rigerror2() gives the
  // words alone.
  const char* text = rigerror2(code);
  std::string words = text != nullptr ? text : "error";
  // Hamlib ends its texts with a line end.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
  return words;
}

bool NotThere(int code) {
  return code == -RIG_ENIMPL || code == -RIG_ENAVAIL;
}

bool SetConf(RIG* rig, const char* name, const std::string& value) {
  const token_t token = rig_token_lookup(rig, name);
  return token != RIG_CONF_END && rig_set_conf(rig, token, value.c_str()) == RIG_OK;
}

// On a worker: the rig made, configured, opened and unkeyed; an empty text when it is held.
std::string OpenRig(HamlibLines::Rig& r, const PttChoice& choice) {
  rig_model_t model = RIG_MODEL_DUMMY;
  std::string path;
  if (choice.kind == PttKind::Rigctld) {
    model = RIG_MODEL_NETRIGCTL;
    path = choice.host + ":" + std::to_string(choice.port);
  } else if (choice.kind == PttKind::HamlibRig) {
    model = static_cast<rig_model_t>(choice.model);
    path = choice.device;
  }
  RIG* rig = rig_init(model);
  if (rig == nullptr) return "Hamlib has no rig model " + std::to_string(model) + " (rigctl -l)";
  bool configured = true;
  if (!path.empty()) configured = SetConf(rig, "rig_pathname", path);
  if (choice.baud > 0)
    configured = configured && SetConf(rig, "serial_speed", std::to_string(choice.baud));
  if (choice.kind == PttKind::Rigctld) {
    configured = configured &&
                 SetConf(rig, "timeout", std::to_string(HamlibLines::kRigctldTimeoutMs)) &&
                 SetConf(rig, "retry", "0");
  }
  if (choice.kind == PttKind::Cm108) {
    // No rig to ask: only the sound interface's GPIO line, through Hamlib's PTT types, which
    // cannot be read back.
    configured = SetConf(rig, "ptt_type", "CM108") && SetConf(rig, "ptt_pathname", choice.device);
    r.readsDial = false;
    r.readsPtt = false;
  }
  if (!configured) {
    rig_cleanup(rig);
    return "Hamlib refused the settings";
  }
  const int opened = rig_open(rig);
  if (opened != RIG_OK) {
    rig_cleanup(rig);
    return RigError(opened);
  }
  // Each reading is asked of the rig itself: Hamlib would otherwise answer from what it read
  // less than half a second ago, which hides a rig that has gone.
  rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
  // Before anything else, as a serial port's lines are lowered at its opening: a rig left
  // keyed by a run that lost it, or by another program, is unkeyed. A rig whose PTT cannot be
  // switched is no PTT.
  const int unkeyed = rig_set_ptt(rig, RIG_VFO_CURR, RIG_PTT_OFF);
  if (unkeyed != RIG_OK) {
    rig_close(rig);
    rig_cleanup(rig);
    return "PTT off: " + RigError(unkeyed);
  }
  r.rig = rig;
  return {};
}

// On the rig's worker: PTT off, whatever became of the rig, and the rig let go.
void CloseRig(HamlibLines::Rig& r, std::uint64_t off) {
  if (r.rig == nullptr) return;
  if (rig_set_ptt(r.rig, RIG_VFO_CURR, RIG_PTT_OFF) == RIG_OK) r.keying->Took(off);
  rig_close(r.rig);
  rig_cleanup(r.rig);
  r.rig = nullptr;
}

// On the rig's worker: the dial read; should that fail, the PTT is asked, which is what counts.
void Look(HamlibLines::Rig& r) {
  r.readingsDue.fetch_sub(1);
  if (r.rig == nullptr || r.stage.load() != Stage::Held) return;
  std::string dialFailed;
  if (r.readsDial) {
    freq_t hertz = 0;
    const int got = rig_get_freq(r.rig, RIG_VFO_CURR, &hertz);
    if (got == RIG_OK) {
      r.notices->Dial(static_cast<double>(hertz));
      return;
    }
    // A rig that cannot tell its frequency is just not asked again.
    if (NotThere(got)) {
      r.readsDial = false;
    } else {
      dialFailed = RigError(got);
      r.notices->Dial(0.0);
    }
  }
  if (!r.readsPtt) return;
  ptt_t ptt = RIG_PTT_OFF;
  const int got = rig_get_ptt(r.rig, RIG_VFO_CURR, &ptt);
  if (got == RIG_OK) return;
  if (NotThere(got)) {
    r.readsPtt = false;
    return;
  }
  r.Fail(dialFailed.empty() ? "reading its PTT: " + RigError(got)
                            : "it answers neither its dial (" + dialFailed + ") nor its PTT (" +
                                  RigError(got) + ")");
}

}  // namespace

HamlibLines::HamlibLines()
    : keying_(std::make_shared<Keying>()), notices_(std::make_shared<Notices>()) {
  // Hamlib otherwise writes its warnings and traces on stderr, over the station's own lines.
  rig_set_debug(RIG_DEBUG_NONE);
}

HamlibLines::~HamlibLines() {
  // The exit has had its CloseForExit; a rig still held (a station left some other way) gets
  // its PTT off and close, waited for as at the exit, but no second connection.
  if (!rig_) return;
  LetGo();
  Worker().Run([] {}, kCloseBound);
}

CardWorker& HamlibLines::Worker() {
  if (!worker_) worker_ = std::make_unique<CardWorker>();
  return *worker_;
}

bool HamlibLines::Open(const std::string& name) {
  LetGo();
  name_ = name;
  error_.clear();
  PttChoice choice;
  if (!ParsePttChoice(PttTextOf(name), choice, error_)) return false;
  if (choice.kind == PttKind::None || choice.kind == PttKind::Serial) {
    error_ = "not a PTT through Hamlib";
    return false;
  }
  choice_ = choice;
  opened_ = true;
  // A worker still held up in an earlier rig's call is left to it, with that rig's close.
  if (worker_ && worker_->Stuck()) worker_.reset();
  auto rig = std::make_shared<Rig>();
  rig->keying = keying_;
  rig->notices = notices_;
  const std::uint64_t off = keying_->Ask(false);
  rig->readingsDue.store(1);  // the dial at once, not only at the first check
  Worker().Post([rig, choice, off] {
    std::lock_guard turn(rig->keying->hamlibTurn);
    const std::string why = OpenRig(*rig, choice);
    if (why.empty()) {
      rig->keying->Took(off);
      Stage opening = Stage::Opening;
      // Let go or given up meanwhile: the close queued behind this call unkeys it again.
      if (rig->stage.compare_exchange_strong(opening, Stage::Held)) {
        Look(*rig);
      } else {
        rig->readingsDue.fetch_sub(1);
      }
    } else {
      rig->SetWhy(why);
      Stage opening = Stage::Opening;
      rig->stage.compare_exchange_strong(opening, Stage::Failed);
      rig->readingsDue.fetch_sub(1);
    }
    rig->notices->Opened();
  });
  openDue_ = std::chrono::steady_clock::now() + kOpenBound;
  rig_ = rig;
  return false;
}

SerialLines::OpenAnswer HamlibLines::LastOpen() {
  if (!rig_) return OpenAnswer::Failed;
  switch (rig_->stage.load()) {
    case Stage::Held:
      return OpenAnswer::Held;
    case Stage::Opening:
      if (std::chrono::steady_clock::now() < openDue_) return OpenAnswer::Pending;
      break;
    default:
      return OpenAnswer::Failed;
  }
  // Not answered in time: given up, with the worker that waits for it; should the rig answer
  // after all, the close queued behind the opening unkeys it and lets it go.
  error_ = "no answer within " + std::to_string(kOpenBound.count()) + " ms";
  Worker().GiveUp();
  LetGo();
  return OpenAnswer::Failed;
}

bool HamlibLines::SetRts(bool on) {
  if (!rig_) return true;
  const Stage stage = rig_->stage.load();
  if (on && stage != Stage::Held) return stage != Stage::Failed;
  const std::uint64_t n = keying_->Ask(on);
  auto change = [rig = rig_, on, n] {
    std::lock_guard turn(rig->keying->hamlibTurn);
    if (rig->rig == nullptr) return;
    if (on && rig->stage.load() != Stage::Held) return;
    const int set = rig_set_ptt(rig->rig, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF);
    if (set == RIG_OK) {
      if (!on) rig->keying->Took(n);
      return;
    }
    rig->Fail(std::string(on ? "PTT on: " : "PTT off: ") + RigError(set));
  };
  // A PTT off is never dropped, not even behind a call that is held up.
  if (on) {
    Worker().Post(change);
  } else {
    Worker().PostAlways(change);
  }
  return rig_->stage.load() != Stage::Failed;
}

bool HamlibLines::Check() {
  if (!rig_) return true;
  const Stage stage = rig_->stage.load();
  if (stage == Stage::Failed) return false;
  if (stage != Stage::Held) return true;
  // The reading asked for at the last check is still not made: the rig has stopped answering.
  if (rig_->readingsDue.load() >= 2) {
    rig_->Fail("it has stopped answering");
    return false;
  }
  rig_->readingsDue.fetch_add(1);
  Worker().Post([rig = rig_] {
    std::lock_guard turn(rig->keying->hamlibTurn);
    Look(*rig);
  });
  return true;
}

void HamlibLines::LetGo() {
  if (!rig_) return;
  std::shared_ptr<Rig> rig = std::move(rig_);
  rig_.reset();
  // Failed stays failed for what Error() said; anything else is let go.
  Stage stage = rig->stage.load();
  while (stage != Stage::Failed && !rig->stage.compare_exchange_weak(stage, Stage::LetGo)) {
  }
  const std::uint64_t off = keying_->Ask(false);
  Worker().PostAlways([rig, off] {
    std::lock_guard turn(rig->keying->hamlibTurn);
    CloseRig(*rig, off);
  });
}

void HamlibLines::Close() {
  LetGo();
}

void HamlibLines::CloseForExit() {
  if (rig_) {
    LetGo();
    // Waits for the queue up to the close: a worker held up answers false at once.
    Worker().Run([] {}, kCloseBound);
  }
  if (!opened_ || !MayBeKeyed()) return;
  // The rig held did not take the PTT off, or was given up keyed: after the exit nothing would
  // ever unkey it, so it is asked once more on a connection of its own.
  CardWorker fresh;
  auto rig = std::make_shared<Rig>();
  rig->keying = keying_;
  rig->notices = std::make_shared<Notices>();  // told nothing: the station is leaving
  const std::uint64_t off = keying_->Ask(false);
  fresh.Run(
      [rig, choice = choice_, off] {
        std::lock_guard turn(rig->keying->hamlibTurn);
        if (OpenRig(*rig, choice).empty()) rig->keying->Took(off);
        CloseRig(*rig, off);
      },
      kExitUnkeyBound);
}

void HamlibLines::SetFailureNotice(std::function<void()> notice) {
  std::lock_guard lock(notices_->mutex);
  notices_->failure = std::move(notice);
}

void HamlibLines::SetOpenedNotice(std::function<void()> notice) {
  std::lock_guard lock(notices_->mutex);
  notices_->opened = std::move(notice);
}

void HamlibLines::SetDialNotice(std::function<void(double)> notice) {
  std::lock_guard lock(notices_->mutex);
  notices_->dial = std::move(notice);
}

bool HamlibLines::MayBeKeyed() const {
  return keying_->MayBeKeyed();
}

std::string HamlibLines::Error() const {
  if (rig_ && rig_->stage.load() == Stage::Failed) {
    const std::string why = rig_->Why();
    if (!why.empty()) return why;
  }
  return error_;
}

}  // namespace tarnwick
