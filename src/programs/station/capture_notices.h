// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "audio/setup/sound_setup.h"
#include "controls/window_thread.h"
#include "window/main_window.h"

namespace tarnwick::app {

// What a capture file or stream tells, said where the operator looks: on stderr and in the
// window's caption, on the window's thread. The end of a recording or of a raw stream (the
// station runs on, but nothing more will arrive), and a raw stream's writer that pauses and
// goes on. Nothing for a sound card.
void WatchCaptureSource(CaptureDevice& capture, const SoundOptions& options, MainWindow& window,
                        WindowThread& windowThread);

}  // namespace tarnwick::app
