// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace tarnwick {

class MainWindow;

// Where the operator's guide may be, in the order it is looked for: beside the program as it
// was installed (a package installs into /usr, a hand build into /usr/local or any prefix, so
// the place is found from the program's own folder first), at the prefix the build was made
// for, and in the source tree, for a build run where it was built.
std::vector<std::filesystem::path> UserGuidePlaces(const std::filesystem::path& programFolder);

// The first of the places where the guide is, if any.
std::optional<std::filesystem::path> FindUserGuide(
    const std::vector<std::filesystem::path>& places);

// The menu item that opens the guide in the desktop's viewer, put into `menu` before `before`.
// A guide that is not found, or that no program on the desktop opens, is said in a box.
QAction* AddUserGuideItem(MainWindow& window, QMenu* menu, QAction* before);

}  // namespace tarnwick
