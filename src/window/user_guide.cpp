// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/user_guide.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <string>
#include <system_error>

#include "controls/controls.h"
#include "window/main_window.h"

namespace tarnwick {

namespace {

constexpr const char* kGuideName = "user-guide.md";

}  // namespace

std::vector<std::filesystem::path> UserGuidePlaces(const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> places;
  if (!programFolder.empty()) {
    places.push_back((programFolder / TARNWICK_DOCS_FROM_PROGRAM / kGuideName).lexically_normal());
  }
  places.push_back(std::filesystem::path(TARNWICK_INSTALLED_DOCS) / kGuideName);
  places.push_back(std::filesystem::path(TARNWICK_SOURCE_DOCS) / kGuideName);
  return places;
}

std::optional<std::filesystem::path> FindUserGuide(
    const std::vector<std::filesystem::path>& places) {
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return std::nullopt;
}

QAction* AddUserGuideItem(MainWindow& window, QMenu* menu, QAction* before) {
  auto* item = new QAction(QStringLiteral("&User's Guide"), &window);
  item->setObjectName(QStringLiteral("UserGuide1"));
  menu->insertAction(before, item);
  QObject::connect(item, &QAction::triggered, &window, [&window] {
    const std::vector<std::filesystem::path> places =
        UserGuidePlaces(QCoreApplication::applicationDirPath().toStdString());
    const std::optional<std::filesystem::path> guide = FindUserGuide(places);
    if (!guide) {
      std::string looked;
      for (const std::filesystem::path& place : places) {
        looked += (looked.empty() ? "" : ", ") + place.string();
      }
      window.MessageBox(kStationTitle,
                        "The user's guide is not installed: it was looked for in " + looked + ".");
      return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(guide->string())))) {
      window.MessageBox(kStationTitle, "No program of the desktop opens the user's guide, " +
                                           guide->string() + ": open it with any text viewer.");
    }
  });
  return item;
}

}  // namespace tarnwick
