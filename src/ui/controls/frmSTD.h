#pragma once
// The base of the larger dialogs: a help button bound to a topic or page,
// validation and write-back when OK is pressed (ApplyChanges), a stored place,
// size and window state, and AfterShow once the window is visible.
#include <string>

#include "ui/controls/zBaseForm.h"

class TFormSTD : public TVELBaseForm {
public:
  explicit TFormSTD(QWidget* parent, const char* formName = "FormSTD");
  ~TFormSTD() override;

  // A topic shown through the help hook.
  std::string HelpTopic;
  // A page opened at HelpBaseAddress + HelpUrl; wins over HelpTopic.
  std::string HelpUrl;
  // Whether the place and window state are read and written.
  bool StoreFormPosition = true;

  // OK runs ApplyChanges first: when it raises, its message is shown and the
  // dialog stays open with the user's input. Other results close at once.
  void done(int result) override;

protected:
  // Font, position, screen check, help button, buttons, InitControls,
  // FormShow; AfterShow is posted to run once the window is visible.
  void DoShow() override;
  void LoadPosition() override;
  void SavePosition() override;

  virtual void HelpClick();
  // Validates and writes back; raises with a message for the user to refuse.
  virtual void ApplyChanges() {}
  virtual void AfterShow() {}
};

// A TFormSTD with a fixed border and a client panel pMain for the controls.
class TFormSTDDialog : public TFormSTD {
public:
  explicit TFormSTDDialog(QWidget* parent, const char* formName = "FormSTDDialog");
  QWidget* pMain = nullptr;
};
