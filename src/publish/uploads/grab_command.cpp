// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/uploads/grab_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace tarnwick {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPoll{20};
constexpr std::chrono::seconds kTermToKill{2};

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Waits for `pid` until `until`; its status, or -1 while it runs.
int WaitUntil(pid_t pid, Clock::time_point until, const std::atomic<bool>* stop) {
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return 0;
    if (Clock::now() >= until || (stop != nullptr && stop->load())) return -1;
    std::this_thread::sleep_for(kPoll);
  }
}

// The words as they could be typed again: one with a blank or a quote in single quotes.
std::string Shown(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) {
    if (!text.empty()) text += ' ';
    if (!w.empty() && w.find_first_of(" \t\n'\"\\") == std::string::npos) {
      text += w;
      continue;
    }
    text += '\'';
    for (const char c : w) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  return text;
}

}  // namespace

bool SplitCommandWords(std::string_view text, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (Blank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (++i < text.size()) word += text[i];
      continue;
    }
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) {
        error = "--grab-command: a ' that is not closed";
        return false;
      }
      word += text.substr(i + 1, end - i - 1);
      i = end;
      continue;
    }
    if (c == '"') {
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] != '"'; ++j) {
        // Inside double quotes a backslash keeps only these as they are.
        if (text[j] == '\\' && j + 1 < text.size() &&
            std::string_view("\"\\$`").find(text[j + 1]) != std::string_view::npos) {
          ++j;
        }
        word += text[j];
      }
      if (j >= text.size()) {
        error = "--grab-command: a \" that is not closed";
        return false;
      }
      i = j;
      continue;
    }
    word += c;
  }
  if (inWord) words.push_back(std::move(word));
  if (words.empty()) {
    error = "--grab-command needs a command";
    return false;
  }
  return true;
}

std::string RunGrabCommand(const std::vector<std::string>& words,
                           const std::vector<std::string>& arguments,
                           std::chrono::milliseconds bound, const std::atomic<bool>& stop) {
  std::vector<std::string> all = words;
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : all) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // What it says goes where the station's own words go.
  posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that what it starts (ssh under rsync) is stopped with it; and the
  // signals the station keeps to itself unblocked and at their defaults again.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all_signals;
  sigfillset(&all_signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all_signals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  const std::string shown = Shown(words);
  if (spawned != 0) return shown + " could not be started: " + std::strerror(spawned);

  int status = WaitUntil(pid, Clock::now() + bound, &stop);
  std::string why;
  if (status < 0) {
    const bool leaving = stop.load();
    kill(-pid, SIGTERM);
    status = WaitUntil(pid, Clock::now() + kTermToKill, nullptr);
    if (status < 0) {
      kill(-pid, SIGKILL);
      status = WaitUntil(pid, Clock::now() + kTermToKill, nullptr);
    }
    return shown + (leaving ? " was stopped: the station left"
                            : " did not end within " + std::to_string(bound.count() / 1000) +
                                  " s and was stopped");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    return shown + " could not be run (status 127: no such program?)";
  }
  if (WIFEXITED(status)) return shown + " ended with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    return shown + " was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return shown + " ended oddly";
}

}  // namespace tarnwick
