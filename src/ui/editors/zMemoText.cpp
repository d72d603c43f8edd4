/*
 * Converts line breaks between the memo's line feeds and the CR LF of the stored string.
 */
#include "ui/editors/zMemoText.h"

#include "utils/zQtText.h"

std::string MemoText(const QPlainTextEdit& memo) {
  QString text = memo.toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQString(text);
}

void SetMemoText(QPlainTextEdit& memo, std::string_view text) {
  QString lines = ToQString(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // setPlainText would reset the cursor and undo history.
  if (memo.toPlainText() != lines) memo.setPlainText(lines);
}
