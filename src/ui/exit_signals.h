#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace tarnwick {

// SIGINT, SIGTERM and SIGHUP (Ctrl-C, a kill, a closed terminal) as events of the window's
// thread, so that the station leaves by its normal way out: the window closes, the sound
// stops, and the serial port is closed with both lines lowered. The three signals are blocked
// and read from a signalfd; no code of ours runs inside a signal handler.
class ExitSignals {
 public:
  // Blocks the three signals. Made before any other thread starts (the sound system's), so
  // every thread inherits the block and none of them can be ended by one.
  ExitSignals();
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

  // False when the signals could not be taken over; they then act as they always do.
  bool Ok() const { return fd_ >= 0; }
  // Once the application object exists: `leave` runs on this thread with each signal's number.
  void Watch(std::function<void(int signal)> leave);

 private:
  void Drain();

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(int)> leave_;
};

}  // namespace tarnwick
