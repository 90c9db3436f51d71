#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarnwick {

// A plain thread of ours that plays the part of the sound system's own: it runs one service
// round every few milliseconds until stopped. Sleeping between rounds keeps it off the
// processor; the rounds only have to stay well inside the lead the rings give them.
class ServiceThread {
 public:
  ServiceThread() = default;
  ~ServiceThread() { Stop(); }
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;

  // Starts calling `round` every `period`. Does nothing while already running.
  void Start(std::function<void()> round, std::chrono::milliseconds period);
  // Waits for the round in progress, if any, and ends the thread. Harmless when not running.
  void Stop();

 private:
  void Run(std::function<void()> round, std::chrono::milliseconds period);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tarnwick
