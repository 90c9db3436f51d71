// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace tarnwick::testing {

namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& folder, const std::string& name, int input)
    : name_(name), out_(folder / (name + ".out")), err_(folder / (name + ".err")) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ != 0) return;
  // The child: only async-signal-safe calls from here to exec.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the test died before the line above took hold
  if (chdir(folder.c_str()) != 0) _exit(127);
  const int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
  const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  // The test blocks signals on some threads; the program starts with none blocked.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

ChildProcess::~ChildProcess() {
  Stop();
}

bool ChildProcess::Running() {
  return Started() && !Wait(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  if (status_ || !Started()) return status_;
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int waitStatus = 0;
    const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
    if (done == pid_) {
      status_ = StatusOf(waitStatus);
      return status_;
    }
    if (done < 0) {
      status_ = -1;
      return status_;
    }
    if (std::chrono::steady_clock::now() >= giveUp) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ChildProcess::Signal(int signal) {
  return Started() && !status_ && kill(pid_, signal) == 0;
}

void ChildProcess::Stop() {
  if (!Started() || status_) return;
  Signal(SIGTERM);
  if (Wait(std::chrono::seconds(5))) return;
  Signal(SIGKILL);
  Wait(std::chrono::seconds(5));
}

std::string ChildProcess::Output() const {
  return FileText(out_);
}
std::string ChildProcess::Errors() const {
  return FileText(err_);
}

std::string ChildProcess::Said() const {
  std::ostringstream said;
  said << name_ << " said on stderr:\n" << Errors() << name_ << " said on stdout:\n" << Output();
  return said.str();
}

std::optional<int> RunToEnd(const std::vector<std::string>& argv,
                            const std::filesystem::path& folder, const std::string& name,
                            std::chrono::milliseconds limit, std::string* said) {
  ChildProcess child(argv, folder, name);
  const std::optional<int> status = child.Wait(limit);
  child.Stop();
  if (said != nullptr) *said = child.Said();
  return status;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

bool WaitToSay(ChildProcess& program, const std::string& words, std::chrono::seconds limit) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (program.Errors().find(words) == std::string::npos) {
    if (!program.Running() || std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tarnwick::testing
