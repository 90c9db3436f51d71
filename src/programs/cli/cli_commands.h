// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarnwick::cli {

// Each command takes the arguments after its own name and returns the process's exit code.
// Errors are one line on stderr and a non-zero code; no half-written output is left behind.
int RunRecord(int argc, char** argv);  // record IN.wav OUT.dat
int RunHell(int argc, char** argv);    // hell IN.wav OUT.png [--sensitivity P] [--threshold T]
int RunLevel(int argc, char** argv);   // level IN.wav [--sensitivity P] [--channel N]
int RunSend(int argc, char** argv);    // send "TEXT" OUT.wav [--speed 1|2|4]
int RunIdent(int argc, char** argv);   // ident CALLSIGN OUT.wav [--ticks]
// view STORE.dat OUT.png (--waterfall | --band N) [--sensitivity P] [--threshold T]
int RunView(int argc, char** argv);

}  // namespace tarnwick::cli
