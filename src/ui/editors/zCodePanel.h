#pragma once
// The code editor as embedders put it on their pages: the editor without its
// tool bar, and a button bar below whose button opens the same text in the
// large editor window.
#include <QFrame>
#include <functional>
#include <string>
#include <string_view>

class QPushButton;
class TVELEditor;

class TCodePanel : public QFrame {
public:
  explicit TCodePanel(QWidget* parent = nullptr);

  TVELEditor* Editor;
  QWidget* BottomBar;
  QPushButton* Button1;
  // Hidden; free for the embedder. Runs OpenExtendedEditor until it is
  // given another job.
  QPushButton* Button2;

  // Fired with the editor or the panel as sender after the panel's editor
  // took changed options.
  std::function<void(QWidget* sender)> OnOptionsChanged;

  // Engine text; lines joined by CR LF.
  virtual void SetCode(std::string_view code);
  virtual std::string GetCode() const;
  virtual void OpenExtendedEditor();
  void ApplyEditorSettings();
  // The memo, when it can take the focus.
  void SetFocus();
};
