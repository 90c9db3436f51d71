// SPDX-License-Identifier: GPL-3.0-or-later
// The window's tests need an application object before any widget exists; they run on the
// offscreen platform, so no display is needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "window/scaled_style.h"

namespace {

// The offscreen platform says at every window that it cannot pass size hints on, raise a window
// or grab the keyboard for a menu; that is no news to a test.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support")) ||
      message.contains(QLatin1String("XDG_RUNTIME_DIR"))) {
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietMessages);
  // A desk of two virtual screens: a 3840 x 2160 one, the first, and a laptop's 1280 x 800
  // beside it, so that a test can put the window on either.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARNWICK_UI_SCREENS);
  }
  QApplication application(argc, argv);
  // The station's style, as the station installs it.
  QApplication::setStyle(new tarnwick::ScaledStyle);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
