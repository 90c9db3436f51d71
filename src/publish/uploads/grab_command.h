// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The command run after each grab (--grab-command "rsync -a --inplace ..."), run without a
// shell: its text is split into words as a shell splits them, with quotes ('...', "...") and
// backslashes, and nothing else a shell would do (no variables, no wildcards, no ';' or '|').
// The grab's files are added as words of their own, so a name is never read as a command.
// A script that wants a shell's help is named as the command itself.
//
// False, with `error` saying why, for an empty command or one whose quotes do not close.
bool SplitCommandWords(std::string_view text, std::vector<std::string>& words, std::string& error);

// Runs `words` (the program looked up on PATH) with `arguments` after them, standard input from
// /dev/null and its output on this process's stderr, and waits for its end, at most `bound`;
// then, or as soon as `stop` is set, it is stopped (SIGTERM to its process group, SIGKILL two
// seconds later), with whatever it started. Empty when it ended with status 0; otherwise one
// line saying how it ended, the command first ("rsync -a ended with status 23").
std::string RunGrabCommand(const std::vector<std::string>& words,
                           const std::vector<std::string>& arguments,
                           std::chrono::milliseconds bound, const std::atomic<bool>& stop);

}  // namespace tarnwick
