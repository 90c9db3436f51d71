// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu and the deep view in the Hell display's place.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "controls/window_layout.h"
#include "window/deep_hell_panel.h"
#include "window/main_window.h"

namespace tarnwick {

void MainWindow::BuildDeepView() {
  deepPanel_ = new DeepHellPanel(content_);
  deepPanel_->hide();
  // Over the Hell display and its numbers, beneath every windowed control: the panels that
  // open over the Hell display (Set Up, the ident's notice, the dates) stay on top of it.
  for (QObject* child : content_->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    const std::optional<Component> c = widget ? ComponentOfWidget(widget) : std::nullopt;
    if (!c || layout::KindOf(*c) == ComponentKind::Label ||
        layout::KindOf(*c) == ComponentKind::Image) {
      continue;
    }
    deepPanel_->stackUnder(widget);
    break;
  }
  deepPanel_->SetZoom(zoom_);

  // Its own menu, after the layout's: the layout's menus keep their places and captions.
  viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
  viewMenu_->setObjectName(QStringLiteral("View1"));
  deepViewAction_ = viewMenu_->addAction(QStringLiteral("&Deep View"));
  deepViewAction_->setObjectName(QStringLiteral("DeepView1"));
  deepViewAction_->setCheckable(true);
  automaticContrastAction_ = viewMenu_->addAction(QStringLiteral("&Automatic Contrast"));
  automaticContrastAction_->setObjectName(QStringLiteral("AutomaticContrast1"));
  automaticContrastAction_->setCheckable(true);
}

void MainWindow::ShowDeepView(bool on) {
  deepViewShown_ = on;
  deepViewAction_->setChecked(on);
  FollowHellDisplay();
  // The Hell display, seen again, is drawn with all that was painted while it was covered.
  RefreshSoon();
}

void MainWindow::ShowAutomaticContrast(bool on) {
  automaticContrastAction_->setChecked(on);
}

}  // namespace tarnwick
