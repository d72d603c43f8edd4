#pragma once
// "Globally hidden attributes": the project's hiding rules, one attribute
// name (or "[diagram].name") a line. Not recorded for undo.
#include "ui/controls/frmSTD.h"
#include "utils/zStringUtils.h"

class QPlainTextEdit;
class TVELProject;

class TFormHiddenAttributes : public TFormSTDDialog {
public:
  TFormHiddenAttributes(QWidget* parent, TVELProject& project);

  TVELProject& Project;
  QPlainTextEdit* memHiddenAttributes = nullptr;
  // Whether OK changed the rules (letter case counts).
  bool Changed = false;

  void InitControls() override;

protected:
  void ApplyChanges() override;
  void AfterShow() override;
};

// The memo's lines replace the rules; true when they differ. Every diagram
// is refreshed after a change.
bool ReplaceHidingRules(TVELProject& project, const TStringList& lines);

bool ShowHiddenAttributes(QWidget* mainWindow = nullptr);
