// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <semaphore.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tarnwick {

// A plain thread of ours that plays the part of the sound system's own: it runs one service
// round whenever it is woken, and sleeps in between. The card's callbacks wake it only when
// there is work (a block's worth of input, a played buffer, a ring running low), so an idle
// station's service threads sleep for the length of a block instead of waking every few
// milliseconds to find nothing.
class ServiceThread {
 public:
  ServiceThread();
  ~ServiceThread();
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;

  // Starts the thread, which runs `round` once at once and then once after every Wake. Does
  // nothing while already running.
  void Start(std::function<void()> round);
  // Any thread, the card's real-time callback too: asks for one more round. Never blocks,
  // locks or allocates. Wakes that come before the round starts are served by that round.
  void Wake() noexcept;
  // Waits for the round in progress, if any, and ends the thread. Harmless when not running.
  void Stop();

 private:
  void Run(const std::function<void()>& round);

  // A POSIX semaphore: posting it is safe from a real-time callback (an atomic add, and a
  // system call only when the thread is asleep on it), which a condition variable is not.
  sem_t wake_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tarnwick
