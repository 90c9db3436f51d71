// SPDX-License-Identifier: GPL-3.0-or-later
// The whole layout drawn at one zoom: fonts, places and pictures scaled together, so that the
// window fills a large screen and every component keeps its place relative to the others. The
// menu bar, the message boxes, the file dialog and the tooltips grow with it.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "controls/window_layout.h"
#include "window/deep_hell_panel.h"
#include "window/grown_file_icons.h"
#include "window/image_view.h"
#include "window/main_window.h"
#include "window/radio_group.h"
#include "window/scaled_style.h"

namespace tarnwick {

namespace {

using K = ComponentKind;

// Below this a caption can no longer be read; the window scrolls instead.
constexpr double kSmallestZoom = 0.5;

int ScaledBy(int pixels, double zoom) {
  return static_cast<int>(std::lround(pixels * zoom));
}

// The desktop's own text, in the desktop's face: what the message boxes and the file dialog
// show unless the layout's text, zoomed, is larger.
QFont DialogFont(double zoom) {
  QFont font = QApplication::font();
  const double desktop = QFontInfo(font).pointSizeF();
  font.setPointSizeF(std::max(desktop, layout::kFontPointSize * zoom));
  return font;
}

}  // namespace

int MainWindow::Scaled(int pixels) const {
  return ScaledBy(pixels, zoom_);
}

double MainWindow::DesktopZoom() const {
  return std::max(kSmallestZoom,
                  QFontInfo(QApplication::font()).pointSizeF() / layout::kFontPointSize);
}

QFont MainWindow::MenuFont(double zoom) const {
  // The layout's text size, never smaller than its own at zoom 1.
  QFont menu = font();
  menu.setPointSizeF(layout::kFontPointSize * std::max(1.0, zoom));
  return menu;
}

int MainWindow::MenuBarHeight(double zoom) const {
  // The bar's margins are the style's; only its line of text grows with the zoom.
  const QMenuBar* bar = menuBar();
  const int margins = bar->sizeHint().height() - bar->fontMetrics().height();
  return margins + QFontMetrics(MenuFont(zoom)).height();
}

double MainWindow::ZoomToFit(QSize room) const {
  // The largest zoom at which the content and the menu bar above it, both at that zoom, fit
  // into the window's inside. Reckoned from the whole inside, not from what the menu bar
  // leaves: the bar grows with the zoom, and a zoom fitted to what it left would move it again.
  const double byWidth = static_cast<double>(room.width()) / layout::kContentWidth;
  const auto fits = [&](double zoom) {
    return ScaledBy(layout::kContentHeight, zoom) + MenuBarHeight(zoom) <= room.height();
  };
  if (fits(byWidth)) return byWidth;
  double low = 0.0;
  double high = byWidth;
  for (int step = 0; step < 40; ++step) {
    const double middle = (low + high) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

QSize MainWindow::MaximisedInside() const {
  // The frame is known once a window manager has put one round the window; until then the
  // screen's whole free area stands for the inside.
  const QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (where == nullptr) return QSize(layout::kContentWidth, layout::kContentHeight);
  const QSize frame = frameGeometry().size() - size();
  return where->availableGeometry().size() - frame.expandedTo(QSize(0, 0));
}

void MainWindow::SetZoom(std::optional<double> fixed) {
  fixedZoom_ = fixed;
  if (fixed) {
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ApplyZoom(FixedZoomOnScreen());
  } else {
    FitZoom();
  }
}

double MainWindow::FixedZoomOnScreen() {
  // A zoom the screen cannot hold would put the bottom row of buttons behind a scroll bar even
  // in the maximised window: it is capped at what fits, and the operator told so.
  const double fits = std::max(kSmallestZoom, ZoomToFit(MaximisedInside()));
  const double zoom = std::min(*fixedZoom_, fits);
  // Said once for the zoom asked: the cap itself moves a little once the window manager has
  // framed the window.
  if (zoom < *fixedZoom_ && *fixedZoom_ != cappedZoomTold_) {
    cappedZoomTold_ = *fixedZoom_;
    const QSize screenSize = screen() != nullptr ? screen()->size() : QSize();
    std::cerr << "tarnwick: a zoom of " << *fixedZoom_ << " does not fit this "
              << screenSize.width() << " x " << screenSize.height()
              << " screen; the window is drawn at the largest zoom that fits\n";
  } else if (zoom == *fixedZoom_) {
    cappedZoomTold_ = 0.0;
  }
  return zoom;
}

void MainWindow::FitZoom() {
  const double zoom = ZoomToFit(size());
  // A window too small even for the smallest zoom scrolls over the layout.
  const Qt::ScrollBarPolicy bars =
      zoom < kSmallestZoom ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  scrollArea_->setHorizontalScrollBarPolicy(bars);
  scrollArea_->setVerticalScrollBarPolicy(bars);
  ApplyZoom(std::max(kSmallestZoom, zoom));
}

void MainWindow::ApplyZoom(double zoom) {
  zoom_ = zoom;
  QFont font = this->font();
  font.setPointSizeF(layout::kFontPointSize * zoom);
  content_->setFont(font);
  content_->setFixedSize(Scaled(layout::kContentWidth), Scaled(layout::kContentHeight));
  for (const layout::ComponentLayout& row : layout::kComponents) {
    QWidget* widget = At(row.component).widget;
    QWidget* parent = row.parent == Component::Form1 ? content_ : At(row.parent).widget;
    if (widget == nullptr || parent == nullptr || widget->parentWidget() != parent) continue;
    // Each edge is rounded on its own, so that neighbours still meet without a gap.
    const int left = Scaled(row.x);
    const int top = Scaled(row.y);
    widget->setGeometry(left, top, Scaled(row.x + row.width) - left,
                        Scaled(row.y + row.height) - top);
    if (auto* group = dynamic_cast<RadioGroup*>(widget)) group->SetZoom(zoom);
    if (auto* image = dynamic_cast<ImageView*>(widget)) image->SetZoom(zoom);
  }
  // The style's own pixels (a radio button's dot, a slider's thumb, the OK glyph) grow with the
  // layout's text, as they stand beside the desktop's text at the desktop's zoom.
  if (ScaledStyle* style = ScaledStyle::OfApplication()) {
    style->SetScale(*content_, zoom / DesktopZoom());
  }
  FitCaptions();
  for (const Mark& mark : marks_) {
    const int left = Scaled(mark.x);
    const int top = Scaled(mark.y);
    mark.widget->setGeometry(left, top, Scaled(mark.x + mark.width) - left,
                             Scaled(mark.y + mark.height) - top);
  }
  FitClockNote();
  if (deepPanel_ != nullptr) deepPanel_->SetZoom(zoom);
  LayLabelsUnderPictures();
  ApplyTextZoom(zoom);
}

void MainWindow::ApplyTextZoom(double zoom) {
  const QFont menu = MenuFont(zoom);
  menuBar()->setFont(menu);
  if (ScaledStyle* style = ScaledStyle::OfApplication()) {
    style->SetScale(*menuBar(), menu.pointSizeF() / style->DesktopPoints());
  }
  // The menus drop down as windows of their own, which take nothing from the window's font.
  // The style widens an item's margin for its check mark with the font but not the menu, which
  // then cuts the middle out of the longest captions: the menu is kept wide enough for them.
  const QFontMetrics metrics(menu);
  const auto fitMenu = [&](QMenu* items) {
    items->setFont(menu);
    int widest = 0;
    for (const QAction* item : items->actions()) {
      widest = std::max(widest, metrics.horizontalAdvance(QString(item->text()).remove('&')));
    }
    items->setMinimumWidth(widest + 3 * metrics.height());
  };
  for (const Part& part : parts_) {
    if (part.menu != nullptr) fitMenu(part.menu);
  }
  if (viewMenu_ != nullptr) fitMenu(viewMenu_);
  const QFont dialogs = DialogFont(zoom);
  if (openDialog_ != nullptr) FitOpenDialog();
  // A message box has no owner window to take a font from (and the station's boxes are made
  // where they are needed): the application's font for message boxes reaches every one, and the
  // station's own dialogs take it too (DialogsFont). (Not every dialog: the file dialog made at
  // a large font keeps the sizes of its parts, and is sized apart.)
  if (QApplication::font("QMessageBox") != dialogs) {
    QApplication::setFont(dialogs, "QMessageBox");
    // A box already open (one of start-up's, shown before the window was maximised) takes the
    // new font only when given it.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(top)) {
        box->setFont(dialogs);
        box->adjustSize();
      } else if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog != openDialog_) {
        dialog->setFont(dialogs);
      }
    }
  }
  QToolTip::setFont(dialogs);
}

void MainWindow::FitOpenDialog() {
  const QFont dialogs = DialogFont(zoom_);
  if (openDialog_->font() == dialogs || openDialog_->isVisible()) return;
  // The dialog keeps the proportions it has at the desktop's size, enlarged with its text.
  if (!openDialogSize_.isValid()) openDialogSize_ = openDialog_->sizeHint();
  const double grow = dialogs.pointSizeF() / QFontInfo(QApplication::font()).pointSizeF();
  openDialog_->setFont(dialogs);
  // Its parts first, so that its least size is theirs at the new font.
  GrowOpenDialogParts(*openDialog_, std::max(1.0, grow));
  if (fileIcons_ != nullptr) {
    fileIcons_->SetSide(static_cast<int>(std::lround(kDesktopIconPixels * std::max(1.0, grow))));
    // The places took their icons as the dialog was made: taken again, at the new size.
    openDialog_->setSidebarUrls(openDialog_->sidebarUrls());
  }
  // Its least size follows the new font only once its layout has measured it again.
  if (openDialog_->layout() != nullptr) openDialog_->layout()->activate();
  openDialog_->resize(openDialogSize_ * std::max(1.0, grow));
}

void MainWindow::GrowOpenDialogParts(QFileDialog& dialog, double grow) {
  // The dialog's own parts are sized in pixels the font does not reach: its buttons and their
  // icons and its lists' icons stood at 16 to 22 pixels beside text of 40, the places beside the
  // files cut "Computer" to "Compu...", and the columns' headers read "Si Ty Dat".
  const QFontMetrics metrics(dialog.font());
  const int icon = static_cast<int>(std::lround(kDesktopIconPixels * grow));
  for (auto* button : dialog.findChildren<QToolButton*>()) {
    button->setIconSize(QSize(icon, icon));
    // The style's icons of these buttons are pixmaps of the desktop's size, which an icon never
    // enlarges: each is given its largest, enlarged.
    if (button->icon().actualSize(QSize(icon, icon)).height() < icon) {
      const QPixmap largest = button->icon().pixmap(QSize(icon, icon));
      if (!largest.isNull()) {
        button->setIcon(
            QIcon(largest.scaled(icon, icon, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      }
    }
    // The dialog's own description fixes them at 22 pixels square, about an icon of 16.
    const int side = static_cast<int>(std::lround(kDialogButtonPixels * grow));
    button->setFixedSize(side, side);
  }
  for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
    view->setIconSize(QSize(icon, icon));
    auto* tree = qobject_cast<QTreeView*>(view);
    if (tree == nullptr || tree->model() == nullptr) continue;
    QHeaderView* header = tree->header();
    // What each column is to hold whole, as the dialog measures its columns at the desktop's
    // text (a name of 26 w's, a size of "128.88 GB"), and a text file's type and a date as this
    // desktop writes them: measured at the desktop's text only, the names read "bea...txt", the
    // types "plai...ment" and the dates "4 Jan 20...17:53:30".
    const QString held[] = {
        QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwww"), QStringLiteral("128.88 GB"),
        QStringLiteral("plain text document"),
        QLocale::system().toString(QDateTime(QDate(2027, 12, 28), QTime(23, 59, 59)),
                                   QLocale::ShortFormat)};
    for (int column = 0; column < header->count(); ++column) {
      const QString title = tree->model()->headerData(column, Qt::Horizontal).toString();
      // Room for the title, the sort arrow and the margins about them, and for what it holds.
      int wanted = metrics.horizontalAdvance(title) + 3 * metrics.height();
      if (column < static_cast<int>(std::size(held))) {
        wanted = std::max(wanted, metrics.horizontalAdvance(held[column]) + metrics.height());
      }
      // Set, not only grown: the toolkit keeps the columns of the last dialog in its settings,
      // and a dialog last shown at 4K opened at 1280 x 800 with a name column 1189 pixels wide.
      header->resizeSection(column, wanted);
    }
  }
  if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
    int widest = 0;
    for (int row = 0; row < places->model()->rowCount(); ++row) {
      const QString place = places->model()->index(row, 0).data().toString();
      widest = std::max(widest, metrics.horizontalAdvance(place));
    }
    // Beside the icon, with a margin of a line's height at each end.
    const int width = widest + icon + 3 * metrics.height();
    places->setMinimumWidth(width);
    // And no wider: the places' width is kept with the columns (520 pixels from a dialog at 4K
    // took half the dialog at 1280 x 800); the files take the rest.
    if (auto* splitter = qobject_cast<QSplitter*>(places->parentWidget())) {
      splitter->setSizes({width, std::max(width, splitter->width() - width)});
    }
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollArea_ && event->type() == QEvent::Resize) {
    if (fixedZoom_) {
      // The frame, and so the room on the screen, may be known only now.
      if (const double zoom = FixedZoomOnScreen(); zoom != zoom_) ApplyZoom(zoom);
    } else {
      FitZoom();
    }
  }
  if (event->type() == QEvent::ToolTip) {
    const auto mark = std::find(channelMarks_.begin(), channelMarks_.end(), watched);
    if (mark != channelMarks_.end()) {
      ShowChannelTip(static_cast<int>(mark - channelMarks_.begin()), *mark,
                     static_cast<const QHelpEvent*>(event)->globalPos());
      return true;
    }
  }
  if (watched == At(Component::Image2).widget) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) FollowHellDisplay();
    if (event->type() == QEvent::ToolTip) {
      const auto* help = static_cast<const QHelpEvent*>(event);
      if (ShowChannelTip(help->pos(), help->globalPos())) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || restoredFrameSized_) return;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  // The window's restored size counts its frame and title bar; the frame is known only once a
  // window manager has put one round the window, and a manager may report the frame of the
  // maximised window first (no borders) and the restored one's a moment later. So a restore
  // looks a few times over a short while; once a frame has been seen, later restores leave the
  // size to the operator.
  for (int ms : {0, 100, 300, 700}) QTimer::singleShot(ms, this, [this] { SizeRestoredFrame(); });
}

QSize MainWindow::RestoredSize() const {
  const QSize frame = (frameGeometry().size() - size()).expandedTo(QSize(0, 0));
  if (fixedZoom_ && *fixedZoom_ == 1.0) {
    // The layout's own pixels: the window at its laid-out outer size, scrolling over the rest.
    const layout::ComponentLayout& form = layout::LayoutOf(Component::Form1);
    return QSize(form.width, form.height) - frame;
  }
  const double wanted = fixedZoom_ ? *fixedZoom_ : DesktopZoom();
  const QSize room = MaximisedInside();
  const double zoom = std::max(kSmallestZoom, std::min(wanted, ZoomToFit(room)));
  const QSize whole(ScaledBy(layout::kContentWidth, zoom),
                    ScaledBy(layout::kContentHeight, zoom) + MenuBarHeight(zoom));
  return whole.boundedTo(room);
}

void MainWindow::SizeRestoredFrame() {
  if (windowState() != Qt::WindowNoState || !isVisible()) return;
  const QSize frame = frameGeometry().size() - size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  restoredFrameSized_ = true;
  const QSize inside = RestoredSize();
  if (size() != inside) resize(inside);
  // A window larger than its place allows is moved, not left hanging off the screen.
  if (const QScreen* where = screen()) {
    const QRect free = where->availableGeometry();
    const QSize outer = inside + frame;
    const QPoint place(std::max(free.left(), std::min(x(), free.right() + 1 - outer.width())),
                       std::max(free.top(), std::min(y(), free.bottom() + 1 - outer.height())));
    if (place != pos()) move(place);
  }
}

}  // namespace tarnwick
