// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/memory_window_thread.h"

namespace tarnwick::testing {

// The window's thread in a test: posted work waits until the test runs it.
using FakeWindowThread = MemoryWindowThread;

}  // namespace tarnwick::testing
