#include "ui/editors/zCodeMemo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/controls/zUIApplication.h"
#include "ui/editors/zSQLHighlighter.h"
#include "utils/zQtCanvas.h"
#include "utils/zScopeExit.h"

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The screen column after the first count characters, tabs expanded.
int VisualColumn(const QString& text, int count, int tabWidth) {
  int column = 0;
  for (int i = 0; i < count && i < text.size(); ++i)
    column = text[i] == u'\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
  return column;
}

int LeadingBlanks(const QString& text) {
  int i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

bool PlainKey(const QKeyEvent* event) {
  return (event->modifiers() & ~(Qt::KeypadModifier)) == Qt::NoModifier;
}

}  // namespace

TVELCodeMemo::TVELCodeMemo(QWidget* parent) : QPlainTextEdit(parent), highlighter_(new TVELSQLHighlighter(document())) {
  setObjectName(QStringLiteral("Memo"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The first-use font is the platform's size in the program's family.
  // A font set in pixels answers -1 points.
  const int points = QApplication::font().pointSize();
  if (points > 0) look_.Font.Size = points;
  SetLook(look_);
  // Any move the memo did not make itself puts the caret back into the text.
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this]() noexcept {
    if (!placingCaret_ && virtualColumns_ != 0) {
      virtualColumns_ = 0;
      viewport()->update();
    }
  });
}

void TVELCodeMemo::SetLook(const TVELEditorLook& look) {
  look_ = look;
  setFont(ToQFont(look.Font));
  QPalette colours = palette();
  const QColor background = ToQColor(look.Background);
  colours.setColor(QPalette::Base, background);
  colours.setColor(QPalette::Window, background);
  colours.setColor(QPalette::Text, ToQColor(look.Font.Color));
  setPalette(colours);
  setAutoFillBackground(true);
  setLineWrapMode(look.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setViewportMargins(std::max(0, look.LeftMargin), 0, std::max(0, look.RightMargin), 0);
  setTabStopDistance(std::max(1, look.TabStops) * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
  UpdateCaretWidth();
  viewport()->update();
}

QString TVELCodeMemo::NormalizeBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

int TVELCodeMemo::CharWidth() const { return std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '))); }

void TVELCodeMemo::UpdateCaretWidth() {
  setCursorWidth(overwriteMode() ? CharWidth() : 1);
}

void TVELCodeMemo::SetVirtualColumns(int columns) {
  virtualColumns_ = std::max(0, columns);
  viewport()->update();
}

void TVELCodeMemo::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // A form that gives every child the program's font when it shows would
  // take the code its fixed-pitch font; the options decide the memo's font.
  if (event->type() == QEvent::FontChange && !restoringFont_) {
    const QFont own = ToQFont(look_.Font);
    if (font() != own) {
      TScopedFlag restoring(restoringFont_);
      setFont(own);
    }
  }
}

void TVELCodeMemo::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown && !Guarded([&] { OnKeyDown(event); })) return;
  bool handled = false;
  if (!Guarded([&] { handled = HandleKey(event); })) return;
  if (handled) {
    event->accept();
    ensureCursorVisible();
    return;
  }
  if (virtualColumns_ != 0) SetVirtualColumns(0);
  QPlainTextEdit::keyPressEvent(event);
}

bool TVELCodeMemo::HandleKey(QKeyEvent* event) {
  const int key = event->key();
  const bool plain = PlainKey(event);
  if (key == Qt::Key_Insert && plain) {
    setOverwriteMode(!overwriteMode());
    UpdateCaretWidth();
    return true;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain && look_.AutoIndent) {
    NewLineWithIndent();
    return true;
  }
  if (key == Qt::Key_Backspace && plain) {
    if (virtualColumns_ > 0) {
      SetVirtualColumns(virtualColumns_ - 1);
      return true;
    }
    return look_.BackIndent && BackIndentKey();
  }
  if (key == Qt::Key_Right && plain && !textCursor().hasSelection() && textCursor().atBlockEnd()) {
    SetVirtualColumns(virtualColumns_ + 1);
    return true;
  }
  if (key == Qt::Key_Left && plain && virtualColumns_ > 0) {
    SetVirtualColumns(virtualColumns_ - 1);
    return true;
  }
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && plain) {
    MoveVertically(event);
    return true;
  }
  const QString text = event->text();
  const bool typing = !text.isEmpty() && text[0].isPrint() &&
                      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (typing && virtualColumns_ > 0 && !isReadOnly()) {
    TypePastLineEnd(text);
    return true;
  }
  return false;
}

void TVELCodeMemo::NewLineWithIndent() {
  QTextCursor cursor = textCursor();
  const QString line = cursor.block().text();
  // The indentation up to the caret: Enter inside the leading blanks does
  // not copy the ones after the caret.
  const int blanks = std::min(LeadingBlanks(line), cursor.positionInBlock());
  cursor.beginEditBlock();
  cursor.insertText(QStringLiteral("\n") + line.left(blanks));
  cursor.endEditBlock();
  setTextCursor(cursor);
}

bool TVELCodeMemo::BackIndentKey() {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) return false;
  const QString line = cursor.block().text();
  const int position = cursor.positionInBlock();
  if (position == 0 || LeadingBlanks(line) < position) return false;
  const int tabWidth = std::max(1, look_.TabStops);
  const int column = VisualColumn(line, position, tabWidth);
  std::vector<int32_t> indents;
  for (QTextBlock block = cursor.block().previous(); block.isValid(); block = block.previous()) {
    const QString above = block.text();
    const int blanks = LeadingBlanks(above);
    if (blanks == above.size()) continue;
    const int indent = VisualColumn(above, blanks, tabWidth);
    indents.push_back(indent);
    if (indent < column) break;
  }
  const int stop = BackIndentStop(indents, column, tabWidth);
  cursor.beginEditBlock();
  int at = position;
  while (at > 0 && VisualColumn(line, at, tabWidth) > stop) {
    cursor.deletePreviousChar();
    --at;
  }
  const int fill = stop - VisualColumn(line, at, tabWidth);
  if (fill > 0) cursor.insertText(QString(fill, QLatin1Char(' ')));
  cursor.endEditBlock();
  setTextCursor(cursor);
  return true;
}

void TVELCodeMemo::MoveVertically(QKeyEvent* event) {
  const QTextCursor before = textCursor();
  const int wasVirtual = virtualColumns_;
  const int wanted =
      before.positionInBlock() - before.block().layout()->lineForTextPosition(before.positionInBlock()).textStart() +
      virtualColumns_;
  {
    TScopedFlag placing(placingCaret_);
    QPlainTextEdit::keyPressEvent(event);
  }
  QTextCursor after = textCursor();
  if (after.hasSelection()) {
    SetVirtualColumns(0);
    return;
  }
  const QTextBlock block = after.block();
  const QTextLine line = block.layout()->lineForTextPosition(after.positionInBlock());
  const int lineLength = block.length() - 1 - line.textStart();
  // Only the last visual line of a paragraph ends where the caret can go past.
  if (line.lineNumber() == block.layout()->lineCount() - 1 && wanted > lineLength) {
    TScopedFlag placing(placingCaret_);
    after.setPosition(block.position() + block.length() - 1);
    setTextCursor(after);
    SetVirtualColumns(wanted - lineLength);
    return;
  }
  SetVirtualColumns(0);
  // From past a line end the base move knows only the line end's place;
  // the column wanted is the one the caret stood in.
  if (wasVirtual > 0) {
    TScopedFlag placing(placingCaret_);
    after.setPosition(block.position() + line.textStart() + std::min(wanted, lineLength));
    setTextCursor(after);
  }
}

void TVELCodeMemo::TypePastLineEnd(const QString& text) {
  QTextCursor cursor = textCursor();
  // The blanks and the typed text are one step of the undo list.
  cursor.beginEditBlock();
  cursor.insertText(QString(virtualColumns_, QLatin1Char(' ')) + text);
  cursor.endEditBlock();
  virtualColumns_ = 0;
  setTextCursor(cursor);
}

void TVELCodeMemo::mousePressEvent(QMouseEvent* event) {
  QPlainTextEdit::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) return;
  const QTextCursor cursor = textCursor();
  if (cursor.hasSelection() || !cursor.atBlockEnd()) return;
  const QRect caret = cursorRect(cursor);
  const int x = static_cast<int>(event->position().x());
  if (x > caret.left() && event->position().y() >= caret.top() && event->position().y() < caret.bottom() + 1)
    SetVirtualColumns((x - caret.left() + CharWidth() / 2) / CharWidth());
}

void TVELCodeMemo::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  QPainter painter(viewport());
  // Right under the last line of text, not under the block's bounding box,
  // which holds the document's margin too.
  const QTextBlock last = document()->lastBlock();
  const QRectF area = blockBoundingGeometry(last).translated(contentOffset());
  const QTextLayout* layout = last.layout();
  qreal bottom = area.bottom();
  if (layout != nullptr && layout->lineCount() > 0) {
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    bottom = area.top() + line.y() + line.height();
  }
  const int top = static_cast<int>(std::ceil(bottom));
  if (look_.EndOfTextWidth > 0 && top < viewport()->height())
    painter.fillRect(QRect(0, top, viewport()->width(), look_.EndOfTextWidth), ToQColor(look_.EndOfTextColor));
  if (virtualColumns_ > 0 && hasFocus()) {
    const QRect caret = cursorRect();
    painter.fillRect(QRect(caret.left() + virtualColumns_ * CharWidth(), caret.top(), cursorWidth(), caret.height()),
                     palette().color(QPalette::Text));
  }
}

void TVELCodeMemo::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText() || isReadOnly()) return;
  SetVirtualColumns(0);
  textCursor().insertText(NormalizeBreaks(source->text()));
  ensureCursorVisible();
}
