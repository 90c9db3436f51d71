// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace tarnwick::testing {

// A rigctld that misbehaves on purpose: a proxy on a loopback port of its own that passes every
// connection on to a real rigctld, and, when told, fails, spoils or holds back what passes, as
// a daemon behind a poor link or a busy rig does. rigctld's clients send one command a line and
// wait for its answer, so the answer to a dial read ("f") is the next thing that comes back.
class RigProxy {
 public:
  // Listens on a free loopback port; each connection is passed on to rigctld at `upstreamPort`.
  explicit RigProxy(int upstreamPort);
  ~RigProxy();
  RigProxy(const RigProxy&) = delete;
  RigProxy& operator=(const RigProxy&) = delete;

  bool Listening() const { return port_ > 0; }
  std::string PttName() const { return "rigctld:127.0.0.1:" + std::to_string(port_); }

  // The next dial read is answered by the proxy itself with an error ("RPRT -5"), unseen by
  // rigctld.
  void FailNextDialRead();
  // Half of the next dial read's answer is passed on, without its line end, and the rest
  // dropped: a garbled line.
  void CutNextDialAnswer();
  // The next dial read's answer is held back for `delay`; what comes after it passes.
  void DelayNextDialAnswer(std::chrono::milliseconds delay);
  // Nothing passes either way while held (what is sent waits in the sockets), as with a daemon
  // that has stopped; released, all of it goes on in order.
  void Hold(bool held);
  // Every connection closed at once, as a daemon restarted closes them; new ones are taken.
  void CutConnections();
  // Dial reads seen so far.
  int DialReads();

 private:
  struct Connection;
  void Serve();

  int listener_ = -1;
  int port_ = 0;
  int upstreamPort_ = 0;
  std::mutex mutex_;
  bool stopping_ = false;
  bool failNext_ = false;
  bool cutNext_ = false;
  std::chrono::milliseconds delayNext_{0};
  bool held_ = false;
  bool cutAll_ = false;
  int dialReads_ = 0;
  std::thread thread_;
};

}  // namespace tarnwick::testing
