// SPDX-License-Identifier: GPL-3.0-or-later
// Building the window from its layout tables.
#include <QFileDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <vector>

#include "controls/window_layout.h"
#include "window/caption_fit.h"
#include "window/grown_file_icons.h"
#include "window/image_view.h"
#include "window/main_window.h"
#include "window/panel.h"
#include "window/radio_group.h"
#include "window/station_slider.h"
#include "window/text_boxes/station_text.h"
#include "window/text_boxes/text_boxes.h"
#include "window/text_boxes/transmit_text_box.h"
#include "window/user_guide.h"
#include "window/window_font.h"

namespace tarnwick {

namespace {

using K = ComponentKind;

QString ObjectName(Component c) {
  return ToWindowText(NameOf(c));
}

QColor ToQColor(Rgb c) {
  return QColor(c.red, c.green, c.blue);
}

bool HasMenuItems(Component menu) {
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind == K::MenuItem && row.parent == menu) return true;
  }
  return false;
}

bool BreaksLines(Component memo) {
  for (Component c : layout::kMemosWithoutLineBreaks) {
    if (c == memo) return false;
  }
  return true;
}

// The lamp's caption stands centred at its top, clear of its edges and of the input's level that
// the lamp's lower half tells.
constexpr Component kLampCaptions[] = {Component::Label7};
constexpr int kLampMargin = 2;
// A button's caption keeps this far from its edges, in the layout's pixels: its bevel and a
// pixel of air.
constexpr int kButtonBevel = 3;

// The boxes the station writes and the operator only reads: the schedule's strip and the keyed
// ident's notice. Each shows its whole text, drawn smaller where it is longer than the box ("12:05
// Mon Jan 04 2027 every 3 min" in the beacon's 121 pixels).
constexpr Component kFittedFields[] = {Component::Edit2, Component::Edit9, Component::Edit10,
                                       Component::Edit11, Component::Edit12};

bool IsLampCaption(Component c) {
  return std::find(std::begin(kLampCaptions), std::end(kLampCaptions), c) !=
         std::end(kLampCaptions);
}

QSlider* MakeSlider(const layout::SliderLayout& s, QWidget* parent) {
  auto* slider = new StationSlider(s.vertical ? Qt::Vertical : Qt::Horizontal, parent);
  slider->setRange(s.minimum, s.maximum);
  slider->setValue(s.position);
  slider->setTickInterval(s.tickInterval);
  slider->setTickPosition(s.vertical ? QSlider::TicksRight : QSlider::TicksBelow);
  slider->setSingleStep(1);
  slider->setPageStep(s.vertical ? 1 : 5);
  if (s.vertical) {
    // The minimum stands at the top, and the up key moves the thumb up, towards it.
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
  }
  return slider;
}

}  // namespace

void MainWindow::BuildComponents() {
  for (const layout::ComponentLayout& row : layout::kComponents) {
    const Component c = row.component;
    Part& part = At(c);
    QWidget* parent = row.parent == Component::Form1 ? content_ : At(row.parent).widget;
    const QString caption = ToWindowText(row.caption);
    switch (row.kind) {
      case K::Window:
        part.widget = this;
        setWindowTitle(caption);
        // The restored place; the window itself starts maximised.
        move(row.x, row.y);
        resize(row.width, row.height);
        break;
      case K::MenuBar:
        part.widget = menuBar();
        break;
      case K::OpenDialog:
        // Built when first used (OpenDialog()).
        break;
      case K::Image:
        part.widget = new ImageView(parent);
        break;
      case K::Label: {
        auto* label = new QLabel(caption, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setMargin(0);
        label->setIndent(0);
        if (IsLampCaption(c)) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        part.widget = label;
        break;
      }
      case K::Edit: {
        auto* edit = new StationEdit(parent);
        if (int limit = layout::MaxLengthOf(c); limit > 0) edit->setMaxLength(limit);
        edit->setText(caption);
        edit->setCursorPosition(0);
        part.widget = edit;
        break;
      }
      case K::Memo:
        if (BreaksLines(c)) {
          part.widget = new StationMemo(parent);
        } else {
          part.widget = new TransmitTextBox(parent);
        }
        break;
      case K::Button:
      case K::OkButton:
      case K::CancelButton: {
        auto* button = new QPushButton(caption, parent);
        // As everywhere on this desktop, Enter presses the button that has the focus.
        button->setAutoDefault(true);
        if (row.kind != K::Button) {
          button->setIcon(style()->standardIcon(
              row.kind == K::OkButton ? QStyle::SP_DialogOkButton : QStyle::SP_DialogCancelButton));
        }
        part.widget = button;
        break;
      }
      case K::RadioGroup: {
        const layout::RadioGroupLayout* g = layout::RadioGroupOf(c);
        auto* group = new RadioGroup(caption, g->items, parent);
        group->Select(g->selected);
        part.widget = group;
        break;
      }
      case K::Slider:
        part.widget = MakeSlider(*layout::SliderOf(c), parent);
        break;
      case K::Panel:
        part.widget = new Panel(caption, parent);
        break;
      case K::Timer:
        BuildTimer(c);
        break;
      case K::MenuItem:
        BuildMenuItem(c, row.parent, row.caption, HasMenuItems(c));
        break;
    }
    if (part.widget != nullptr && part.widget != this) {
      part.widget->setObjectName(ObjectName(c));
      if (parent != nullptr && part.widget->parentWidget() == parent) {
        part.widget->setGeometry(row.x, row.y, row.width, row.height);
      }
      part.widget->setHidden(!row.shown);
      part.widget->setEnabled(row.enabled);
    } else if (part.widget == this) {
      setObjectName(ObjectName(c));
    }
    if (part.action != nullptr) {
      part.action->setVisible(row.shown);
      part.action->setEnabled(row.enabled);
    }
    if (part.widget == nullptr && part.action == nullptr) {
      part.shown = row.shown;
      part.enabled = row.enabled;
    }
  }
}

QFileDialog* MainWindow::OpenDialog() {
  if (openDialog_ != nullptr) return openDialog_;
  // Built on the first Send File, not at start-up: a file dialog reads the toolkit's history of
  // dialogs and lists the last folder it visited as it is made, and writes the history back when
  // it goes, none of which a station that never sends a file has any need of.
  openDialog_ = new QFileDialog(this);
  openDialog_->setObjectName(ObjectName(Component::OpenDialog1));
  openDialog_->setFileMode(QFileDialog::ExistingFile);
  openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
  openDialog_->setNameFilters(
      {QStringLiteral("Text Files(*.txt)"), QStringLiteral("Text Files(*.TXT)")});
  openDialog_->selectNameFilter(QStringLiteral("Text Files(*.txt)"));
  fileIcons_ = std::make_unique<GrownFileIcons>();
  openDialog_->setIconProvider(fileIcons_.get());
  FitOpenDialog();
  return openDialog_;
}

void MainWindow::BuildMenuItem(Component c, Component parent, std::string_view caption,
                               bool hasItems) {
  Part& part = At(c);
  const QString text = ToWindowText(caption);
  if (parent == Component::MainMenu1) {
    if (hasItems) {
      part.menu = menuBar()->addMenu(text);
      part.menu->setObjectName(ObjectName(c));
      part.action = part.menu->menuAction();
    } else {
      part.action = menuBar()->addAction(text);
    }
  } else {
    part.action = At(parent).menu->addAction(text);
  }
  part.action->setObjectName(ObjectName(c));
}

void MainWindow::BuildTimer(Component c) {
  auto* timer = new QTimer(this);
  timer->setObjectName(ObjectName(c));
  for (const layout::TimerLayout& t : layout::kTimers) {
    if (t.timer != c) continue;
    timer->setInterval(t.intervalMs);
    timer->setTimerType(t.precise ? Qt::PreciseTimer : Qt::CoarseTimer);
  }
  At(c).timer = timer;
}

void MainWindow::FitCaptions() {
  for (Component field : kFittedFields) FitField(field);
  for (const layout::ComponentLayout& row : layout::kComponents) {
    if (row.kind == K::Label) FitLabel(row.component);
    if (row.kind == K::Button || row.kind == K::OkButton || row.kind == K::CancelButton) {
      FitButton(row.component);
    }
  }
}

void MainWindow::FitField(Component c) {
  auto* field = static_cast<QLineEdit*>(At(c).widget);
  QStyleOptionFrame option;
  option.initFrom(field);
  option.rect = field->rect();
  option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
  const QMargins margins = field->textMargins();
  // Qt keeps two pixels each side of a box's text, and one for the caret.
  const int room =
      field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() -
      margins.left() - margins.right() - 2 * 2 - 1;
  field->setFont(FontToFit(field->parentWidget()->font(), field->text(), room));
}

void MainWindow::FitLabel(Component c) {
  // A label keeps its place, and its caption is drawn small enough to stand inside it, clear of
  // any picture the place reaches into ("Max." lies a pixel into the spectrum strip). A label
  // laid out narrower than a letter is a title the station sets later (the date panel's, which
  // starts empty): it takes its panel's width, with the margin it has on the left on the right.
  const layout::ComponentLayout& row = layout::LayoutOf(c);
  auto* label = static_cast<QLabel*>(At(c).widget);
  const QWidget* parent = label->parentWidget();
  const int left = Scaled(row.x);
  const int right =
      row.width < layout::kLineHeight ? parent->width() - left : Scaled(row.x + row.width);
  label->resize(right - left, label->height());
  if (IsLampCaption(c)) label->setMargin(Scaled(kLampMargin));
  int room = right - left - 2 * label->margin();
  for (const layout::ComponentLayout& image : layout::kComponents) {
    const QWidget* picture = At(image.component).widget;
    // (A picture whose last column the label starts on, the recording view's under
    // "Threshold", is passed over: the caption cannot stand clear of it.)
    if (image.kind != K::Image || picture->parentWidget() != parent || picture->x() <= left ||
        !picture->geometry().intersects(label->geometry())) {
      continue;
    }
    room = std::min(room, picture->x() - Scaled(1) - left);
  }
  label->setFont(FontToFit(parent->font(), label->text(), room));
}

void MainWindow::FitButton(Component c) {
  // The caption within the button's bevel, beside its glyph where it has one.
  auto* button = static_cast<QPushButton*>(At(c).widget);
  int room = button->width() - 2 * Scaled(kButtonBevel);
  if (!button->icon().isNull()) room -= button->iconSize().width() + Scaled(kButtonBevel);
  button->setFont(FontToFit(button->parentWidget()->font(), button->text(), room));
}

void MainWindow::ApplyColours() {
  for (const layout::ColourLayout& colour : layout::kColours) {
    QWidget* widget = At(colour.component).widget;
    QPalette palette = widget->palette();
    if (colour.background) {
      palette.setColor(QPalette::Window, ToQColor(*colour.background));
      widget->setAutoFillBackground(true);
    }
    if (colour.text) palette.setColor(QPalette::WindowText, ToQColor(*colour.text));
    widget->setPalette(palette);
  }
}

void MainWindow::StackLabelsBeneath() {
  // Lowering from the last to the first keeps the labels' own order among themselves.
  const auto& rows = layout::kComponents;
  for (auto row = std::rbegin(rows); row != std::rend(rows); ++row) {
    if (row->kind == K::Label || row->kind == K::Image) At(row->component).widget->lower();
  }
}

void MainWindow::LayLabelsUnderPictures() {
  // The layout puts a few labels a pixel into a picture: the two "Max." captions reach into the
  // first column of the spectrum strip, and at most zooms their full stop's ink with them. Laid
  // over the strip they were painted again, their text laid out anew, with every block the strip
  // moved. So such a label lies beneath the picture, and the picture draws over its pixels what
  // of the label falls on it: the same pixels on the screen, and the strip redrawn alone.
  for (const layout::ComponentLayout& image : layout::kComponents) {
    if (image.kind != K::Image) continue;
    ImageView* view = ImageOf(image.component);
    view->ClearOverprints();
    for (const layout::ComponentLayout& row : layout::kComponents) {
      if (row.kind != K::Label || row.parent != image.parent) continue;
      QWidget* label = At(row.component).widget;
      const QRect overlap = label->geometry().intersected(view->geometry());
      if (overlap.isEmpty()) continue;
      label->stackUnder(view);
      QImage ink(label->size(), QImage::Format_ARGB32_Premultiplied);
      ink.fill(Qt::transparent);
      label->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
      view->AddOverprint(label, ink.copy(overlap.translated(-label->pos())),
                         overlap.topLeft() - view->pos());
    }
  }
}

bool MainWindow::LiesUnderAPicture(Component label) const {
  const QWidget* widget = At(label).widget;
  for (const layout::ComponentLayout& row : layout::kComponents) {
    const QWidget* image = At(row.component).widget;
    if (row.kind == K::Image && image->parentWidget() == widget->parentWidget() &&
        image->geometry().intersects(widget->geometry())) {
      return true;
    }
  }
  return false;
}

void MainWindow::SetTabOrder() {
  std::vector<QWidget*> chain;
  auto add = [&](Component c) {
    QWidget* widget = At(c).widget;
    if (auto* group = dynamic_cast<RadioGroup*>(widget)) {
      for (int i = 0; i < group->Count(); ++i) chain.push_back(group->Item(i));
    } else if (widget->focusPolicy() != Qt::NoFocus) {
      chain.push_back(widget);
    }
  };
  for (Component c : layout::kTabOrder) {
    if (layout::KindOf(c) != K::Panel) {
      add(c);
      continue;
    }
    for (const layout::PanelTabOrder& panel : layout::kPanelTabOrders) {
      if (panel.panel != c) continue;
      for (Component child : panel.order) add(child);
    }
  }
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

MainWindow::MainWindow() {
  setFont(WindowFont());
  scrollArea_ = new QScrollArea(this);
  scrollArea_->setFrameShape(QFrame::NoFrame);
  scrollArea_->setFocusPolicy(Qt::NoFocus);
  scrollArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  content_ = new QWidget;
  content_->setFixedSize(layout::kContentWidth, layout::kContentHeight);
  scrollArea_->setWidget(content_);
  setCentralWidget(scrollArea_);
  scrollArea_->installEventFilter(this);

  BuildComponents();
  for (Component field : kFittedFields) {
    QObject::connect(static_cast<QLineEdit*>(At(field).widget), &QLineEdit::textChanged, this,
                     [this, field] { FitField(field); });
  }
  FitCaptions();
  ApplyColours();
  StackLabelsBeneath();
  SetTabOrder();
  ConnectEvents();
  BuildMarks();
  LayLabelsUnderPictures();
  BuildAboutItem();
  BuildPttDialogItem();
  AddUserGuideItem(*this, At(Component::SendFile1).menu,
                   findChild<QAction*>(QStringLiteral("About1")));
  BuildDeepView();
  // The transmit text box is first in the tab order: typing goes there from the start.
  At(Component::Memo1).widget->setFocus(Qt::OtherFocusReason);

  refresh_.setSingleShot(true);
  QObject::connect(&refresh_, &QTimer::timeout, this, [this] { RefreshImages(); });
  refresh_.start(kRefreshMs);
}

MainWindow::~MainWindow() {
  // The file dialog's model asks its icons of fileIcons_ until it goes: it goes first.
  delete openDialog_;
}

}  // namespace tarnwick
