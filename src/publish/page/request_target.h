// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace tarnwick {

// The path that a request's target names: the target itself in the usual form ("/status.txt"),
// and the path of the absolute form ("http://station:8080/status.txt") that clients send to a
// proxy and that a server must take as well; "/" when the absolute form names no path. Any
// other form is returned as it stands, to match no path at all.
std::string_view OriginPath(std::string_view target);

}  // namespace tarnwick
