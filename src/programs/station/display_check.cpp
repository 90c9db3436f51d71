// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/display_check.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

namespace tarnwick::app {

namespace {

// Finds out, before Qt is started, whether a window has somewhere to appear. NoDisplayReason lists
// the platforms to expect and tries them in order: the first that looks usable ends the search
// with an empty answer, otherwise the reason gathered on the way is returned with this advice
// behind it. Wayland is judged by its socket, X by the `xAnswers` function, whose shape
// XServerAnswers has.
constexpr const char* kWhatToDo =
    ": run the station with no window (tarnwick --headless ...), under xvfb-run, as "
    "scripts/run-station.sh does (xvfb-run -a tarnwick ...), or from a desktop session or "
    "ssh -X";

bool Set(const char* value) {
  return value != nullptr && value[0] != '\0';
}

bool WaylandSocketExists(const DisplayEnvironment& e) {
  // An unset name means "wayland-0". A name starting with '/' is a whole path; "wayland-1" with a
  // runtime folder of "/run/user/1000" gives "/run/user/1000/wayland-1".
  const std::string name = Set(e.waylandDisplay) ? e.waylandDisplay : "wayland-0";
  std::string path = name;
  if (name.front() != '/') {
    if (!Set(e.xdgRuntimeDir)) return false;
    path = std::string(e.xdgRuntimeDir) + "/" + name;
  }
  struct stat info {};
  // Only a socket counts, not a plain file of that name; no connection is tried.
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The platforms Qt will try, in order: "wayland;xcb" is a list, "xcb:option" a name with its
// options.
std::vector<std::string> Platforms(const char* text) {
  std::vector<std::string> names;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    // For "wayland;xcb:option" the first round has end = 7 and takes "wayland". The second finds
    // no ';', takes all the rest and cuts it at ':' to "xcb".
    std::string_view one = rest.substr(0, end);
    one = one.substr(0, one.find(':'));
    if (!one.empty()) names.emplace_back(one);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return names;
}

}  // namespace

std::string NoDisplayReason(const DisplayEnvironment& e,
                            const std::function<bool(const char* display)>& xAnswers) {
  std::vector<std::string> platforms;
  // A platform named in the environment replaces the guess below altogether, so only its own
  // entries are tried.
  if (Set(e.qtPlatform)) {
    platforms = Platforms(e.qtPlatform);
  } else {
    if (Set(e.waylandDisplay)) platforms.emplace_back("wayland");
    platforms.emplace_back("xcb");
  }
  std::string why;
  for (const std::string& platform : platforms) {
    if (platform == "xcb") {
      if (!Set(e.display)) {
        // An earlier reason is kept, since this one says only that a variable is missing. A
        // display that was asked and stayed silent, below, replaces it as the more telling one.
        if (why.empty()) why = "no display to show the window on (DISPLAY is not set)";
        continue;
      }
      if (xAnswers(e.display)) return {};
      why = "the X display '" + std::string(e.display) + "' (DISPLAY) does not answer";
    } else if (platform.rfind("wayland", 0) == 0) {
      if (WaylandSocketExists(e)) return {};
      if (why.empty()) why = "no Wayland display to show the window on";
    } else {
      // offscreen, vnc, eglfs, ...: Qt's own business.
      return {};
    }
  }
  // Reached with no reason when the list held no names, as with ";" alone.
  if (why.empty()) why = "no display to show the window on";
  return why + kWhatToDo;
}

bool XServerAnswers(const char* display) {
  // libxcb is what Qt's X11 platform connects through; it is loaded only for this question,
  // so the station needs no X11 library to build.
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return true;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool answers = true;
  if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
    void* connection = connect(display, nullptr);
    // xcb_connect normally reports failure inside the object it returns, so a pointer that is not
    // null proves nothing by itself.
    answers = connection != nullptr && hasError(connection) == 0;
    // A failed connection is an error object that still wants freeing.
    if (connection != nullptr) disconnect(connection);
  }
  // Comes last, because the three function pointers are no longer valid once the library is
  // unloaded.
  dlclose(xcb);
  return answers;
}

}  // namespace tarnwick::app
