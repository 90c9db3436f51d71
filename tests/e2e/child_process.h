// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

// A program run beside the test, with this process's environment and its output in files. It
// is ended (SIGTERM, then SIGKILL) when the object goes, and the kernel ends it as well should
// the test die, so that no server or station outlives the test that started it.
class ChildProcess {
 public:
  // Starts `argv` (the program looked up on PATH) in `folder`, standard input from /dev/null
  // or from the descriptor `input` (the reading end of a pipe the test writes into, which it
  // closes on its side once the program has it), standard output and error into
  // `folder`/`name`.out and .err. Running() tells whether it started.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
               const std::string& name, int input = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Still running: not yet seen to end.
  bool Running();
  // Waits at most `limit` for the end; the exit status (128 + n for a signal n), or nothing
  // when it is still running.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  bool Signal(int signal);
  // SIGTERM, a bounded wait, then SIGKILL: the program is gone afterwards.
  void Stop();

  std::string Output() const;
  std::string Errors() const;
  // What the program said, for a failure message: its name, then stderr and stdout.
  std::string Said() const;

 private:
  std::string name_;
  std::filesystem::path out_;
  std::filesystem::path err_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs `argv` to its end, at most `limit`: the exit status, or nothing when it had to be
// stopped. `said` gets what it wrote.
std::optional<int> RunToEnd(const std::vector<std::string>& argv,
                            const std::filesystem::path& folder, const std::string& name,
                            std::chrono::milliseconds limit, std::string* said = nullptr);

// Waits at most `limit` until `program` has said `words` on stderr; false at once should it end
// without.
bool WaitToSay(ChildProcess& program, const std::string& words, std::chrono::seconds limit);

// Whether `program` is found on PATH as an executable file.
bool OnPath(const std::string& program);

}  // namespace tarnwick::testing
