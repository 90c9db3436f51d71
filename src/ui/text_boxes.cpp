#include "ui/text_boxes.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace tarnwick {

namespace {

bool IsEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// Hands the key, or the character the station put in its place, to the box's own handling.
template <class OwnHandling>
void TypeInto(const KeyPressHandler& handler, QKeyEvent* event, OwnHandling ownHandling) {
  QString replacement;
  switch (ApplyKeyPress(handler, *event, replacement)) {
    case KeyOutcome::Dropped:
      event->accept();
      return;
    case KeyOutcome::Replaced: {
      QKeyEvent replaced(event->type(), event->key(), event->modifiers(), replacement,
                         event->isAutoRepeat(), event->count());
      ownHandling(&replaced);
      event->setAccepted(replaced.isAccepted());
      return;
    }
    case KeyOutcome::Unchanged:
      ownHandling(event);
      return;
  }
}

}  // namespace

StationMemo::StationMemo(bool breaksLines, QWidget* parent)
    : QPlainTextEdit(parent), breaksLines_(breaksLines) {
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A text pasted without line breaks is one paragraph, however long. The toolkit throws a
  // paragraph's shaped glyphs away after every layout and every paint, and the caret's blink
  // needs them again: with a megabyte in the box, each blink shaped the whole megabyte anew
  // (a third of a core on an idle station). Kept, a blink costs the same for any text.
  connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
    const QTextDocument& text = *document();
    for (QTextBlock block = text.findBlock(from);
         block.isValid() && block.position() <= from + added; block = block.next()) {
      block.layout()->setCacheEnabled(true);
    }
  });
}

void StationMemo::keyPressEvent(QKeyEvent* event) {
  if (!breaksLines_ && IsEnter(*event)) {
    event->ignore();
    return;
  }
  TypeInto(keyPress_, event, [this](QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); });
}

StationEdit::StationEdit(QWidget* parent) : QLineEdit(parent) {}

void StationEdit::keyPressEvent(QKeyEvent* event) {
  TypeInto(keyPress_, event, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); });
}

}  // namespace tarnwick
