#pragma once
// The text area of the code editor: a plain-text edit with the keys a code
// writer expects (indentation kept on Enter and taken back on Backspace,
// overtype on Insert, the caret free to stand past the end of a line), its
// look set from the editor options, and a mark under the last line.
#include <QPlainTextEdit>
#include <functional>

#include "ui/editors/zEditorSettings.h"

class TVELSQLHighlighter;

class TVELCodeMemo : public QPlainTextEdit {
public:
  explicit TVELCodeMemo(QWidget* parent = nullptr);

  TVELSQLHighlighter* Highlighter() const { return highlighter_; }
  const TVELEditorLook& Look() const { return look_; }
  void SetLook(const TVELEditorLook& look);
  // The left and right margins around the text area.
  QMargins Margins() const { return viewportMargins(); }

  // Blanks between the end of the caret's line and the caret; typing there
  // fills them in first.
  int VirtualColumns() const { return virtualColumns_; }
  // Paragraphs, whatever breaks the text came with.
  static QString NormalizeBreaks(QString text);

  // Runs before the memo's own handling of every key.
  std::function<void(QKeyEvent* event)> OnKeyDown;

protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  bool HandleKey(QKeyEvent* event);
  void NewLineWithIndent();
  bool BackIndentKey();
  void MoveVertically(QKeyEvent* event);
  void TypePastLineEnd(const QString& text);
  void SetVirtualColumns(int columns);
  int CharWidth() const;
  void UpdateCaretWidth();

  TVELSQLHighlighter* highlighter_;
  TVELEditorLook look_;
  int virtualColumns_ = 0;
  // Set while the memo moves the caret itself, so that the move does not
  // clear the columns it is about to set.
  bool placingCaret_ = false;
  bool restoringFont_ = false;
};
