#include "transmitter/hamlib_lines.h"

#include <hamlib/rig.h>

#include <atomic>
#include <mutex>

#include "core/ptt_choice.h"

namespace tarnwick {

struct HamlibLines::Rig {
  RIG* rig = nullptr;  // touched on the worker only
  bool readsDial = true;
  std::atomic<bool> failed{false};
  // Dial readings asked for and not yet made: a rig that answers takes well under a check.
  std::atomic<int> readingsDue{0};
  std::function<void()> failureNotice;
  std::function<void(double)> dialNotice;
  mutable std::mutex mutex;
  std::string why;

  void Fail(const std::string& what) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (failed.load()) return;
      why = what;
      failed.store(true);
    }
    if (failureNotice) failureNotice();
  }
  std::string Why() const {
    std::lock_guard<std::mutex> lock(mutex);
    return why;
  }
};

namespace {

std::string RigError(int code) {
  // rigerror() of Hamlib 4.5 adds its whole debug trace to the words; rigerror2() gives the
  // words alone.
  const char* text = rigerror2(code);
  std::string words = text != nullptr ? text : "error";
  // Hamlib ends its texts with a line end.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
  return words;
}

bool SetConf(RIG* rig, const char* name, const std::string& value) {
  const token_t token = rig_token_lookup(rig, name);
  return token != RIG_CONF_END && rig_set_conf(rig, token, value.c_str()) == RIG_OK;
}

// On the worker: the rig made, configured and opened; an empty text when it is held.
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
  if (choice.kind == PttKind::Cm108) {
    // No rig to ask: only the sound interface's GPIO line, through Hamlib's PTT types.
    configured = SetConf(rig, "ptt_type", "CM108") && SetConf(rig, "ptt_pathname", choice.device);
    r.readsDial = false;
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
  r.rig = rig;
  return {};
}

void CloseRig(HamlibLines::Rig& r) {
  if (r.rig == nullptr) return;
  // The radio is never left keyed by a station that lets its rig go.
  if (!r.failed.load()) rig_set_ptt(r.rig, RIG_VFO_CURR, RIG_PTT_OFF);
  rig_close(r.rig);
  rig_cleanup(r.rig);
  r.rig = nullptr;
}

void ReadDial(HamlibLines::Rig& r) {
  r.readingsDue.fetch_sub(1);
  if (r.rig == nullptr || r.failed.load() || !r.readsDial) return;
  freq_t hertz = 0;
  const int got = rig_get_freq(r.rig, RIG_VFO_CURR, &hertz);
  if (got == RIG_OK) {
    if (r.dialNotice) r.dialNotice(static_cast<double>(hertz));
    return;
  }
  // A rig that cannot tell its frequency is no failed rig: it is just not asked again.
  if (got == -RIG_ENIMPL || got == -RIG_ENAVAIL) {
    r.readsDial = false;
    return;
  }
  r.Fail("reading its dial: " + RigError(got));
}

}  // namespace

HamlibLines::HamlibLines() {
  // Hamlib otherwise writes its warnings and traces on stderr, over the station's own lines.
  rig_set_debug(RIG_DEBUG_NONE);
}

HamlibLines::~HamlibLines() {
  Close();
}

bool HamlibLines::Open(const std::string& name) {
  Close();
  name_ = name;
  error_.clear();
  PttChoice choice;
  if (!ParsePttChoice(PttTextOf(name), choice, error_)) return false;
  if (choice.kind == PttKind::None || choice.kind == PttKind::Serial) {
    error_ = "not a PTT through Hamlib";
    return false;
  }
  if (!worker_ || worker_->Stuck()) worker_ = std::make_unique<CardWorker>();
  auto rig = std::make_shared<Rig>();
  rig->failureNotice = failureNotice_;
  rig->dialNotice = dialNotice_;
  auto outcome = std::make_shared<std::string>("no answer");
  const bool answered =
      worker_->Run([rig, choice, outcome] { *outcome = OpenRig(*rig, choice); }, kOpenBound);
  if (!answered) {
    error_ = "no answer within " + std::to_string(kOpenBound.count()) + " ms";
    return false;
  }
  if (!outcome->empty()) {
    error_ = *outcome;
    return false;
  }
  rig_ = rig;
  // The dial at once, not only at the first check.
  rig_->readingsDue.fetch_add(1);
  worker_->Post([rig] { ReadDial(*rig); });
  return true;
}

bool HamlibLines::SetRts(bool on) {
  if (!rig_) return true;
  if (rig_->failed.load()) return false;
  worker_->Post([rig = rig_, on] {
    if (rig->rig == nullptr || rig->failed.load()) return;
    const int set = rig_set_ptt(rig->rig, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF);
    if (set != RIG_OK) rig->Fail(std::string(on ? "PTT on: " : "PTT off: ") + RigError(set));
  });
  return true;
}

bool HamlibLines::Check() {
  if (!rig_) return true;
  if (rig_->failed.load()) return false;
  // The reading asked for at the last check is still not made: the rig has stopped answering.
  if (rig_->readingsDue.load() >= 2) {
    rig_->Fail("it has stopped answering");
    return false;
  }
  rig_->readingsDue.fetch_add(1);
  worker_->Post([rig = rig_] { ReadDial(*rig); });
  return true;
}

void HamlibLines::Close() {
  if (!rig_) return;
  std::shared_ptr<Rig> rig = std::move(rig_);
  rig_.reset();
  worker_->Run([rig] { CloseRig(*rig); }, kCloseBound);
}

std::string HamlibLines::Error() const {
  if (rig_ && rig_->failed.load()) return rig_->Why();
  return error_;
}

}  // namespace tarnwick
