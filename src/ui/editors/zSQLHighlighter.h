#pragma once
// The SQL colouring of every code editor: comments (a "/*" comment runs on
// across lines), strings in single and double quotes, numbers, operators and
// keywords, each in its element's look.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>

#include "ui/editors/zEditorSettings.h"

class QTextDocument;

class TVELSQLHighlighter : public QSyntaxHighlighter {
public:
  explicit TVELSQLHighlighter(QTextDocument* document);

  TVELHighlightStyle Style(TVELSyntaxElement element) const;
  // Takes effect on the next rehighlight().
  void SetStyle(TVELSyntaxElement element, const TVELHighlightStyle& style);
  QTextCharFormat Format(TVELSyntaxElement element) const;

  static bool IsKeyword(const QString& word);

protected:
  void highlightBlock(const QString& text) override;

private:
  TVELHighlightStyles styles_;
  std::array<QTextCharFormat, kSyntaxElementCount> formats_;
};
