#pragma once
// The code editor every window of the program embeds: a tool bar over the
// SQL memo, find and replace, files, and the shared editor options.
#include <QFrame>
#include <QTextCursor>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "ui/editors/zEditorSettings.h"

class QKeyEvent;
class QToolButton;
class TFormFindReplace;
class TVELCodeMemo;
class TVELSQLHighlighter;

class TVELEditor : public QFrame {
public:
  enum class TFindMode { Find, Replace };

  explicit TVELEditor(QWidget* parent = nullptr);

  QWidget* ToolBar;
  QWidget* ClientPanel;
  TVELCodeMemo* Memo;
  // In the tool bar's order from the left: open, save, cut, copy, paste,
  // undo, redo, find, find and replace, options.
  std::array<QToolButton*, 10> ToolButtons{};
  TVELSQLHighlighter* Highlighter() const;
  TFormFindReplace* FindDialog() const { return findDialog_; }
  TFindMode FindMode() const { return findMode_; }

  // Fired with this editor after it applied changed global options.
  std::function<void(QWidget* sender)> OnOptionsChanged;

  // Engine text (UTF-8, lines joined by CR LF) in and out; the whole text is
  // replaced, as one undo step.
  void SetText(std::string_view text);
  std::string GetText() const;

  // Raises when the chosen file cannot be read or written; the text stays.
  void OpenFile();
  void SaveFile();
  void ShowFindDialog();
  void DoFind();
  void DoReplace();
  void FindNext();
  void ShowOptions();
  // Completes the global texts from this editor's look, applies them and
  // writes them back.
  void ApplyEditorSettings();
  // Raises EVELConvertError for parts that do not make a style.
  void SetHighlightStyle(const TStringList& parts, TVELSyntaxElement element);
  TStringList GetHighlightStyle(TVELSyntaxElement element) const;

  void EditorKeyDown(QKeyEvent* event);

private:
  void AddToolButton(int index, const char* glyph, const char* hint, int left, std::function<void()> action);
  void ReplaceWholeText(const QString& text);
  // The next match from the position in the dialog's direction; null when none.
  QTextCursor Search(int from) const;

  TFindMode findMode_ = TFindMode::Find;
  TFormFindReplace* findDialog_;
};
