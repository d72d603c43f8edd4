#pragma once
// The project-wide scripts that generation and alter runs put before and
// after the scripts they write, one at a time in the code editor.
#include <string>
#include <vector>

#include "ui/controls/frmSTD.h"
#include "ui/dialogs/zProjectOptions.h"

class TCodePanel;
class TVELLabeledComboBox;
class TVELProject;

class TFormGenerationScripts : public TFormSTD {
public:
  TFormGenerationScripts(QWidget* parent, TVELProject& project);

  TVELLabeledComboBox* cbScript = nullptr;
  TCodePanel* CodePanel = nullptr;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  void ScriptChosen(int index);
  void StoreShownScript();
  TVELProject& project_;
  std::vector<TGenerationScriptEntry> scripts_;
  int shown_ = -1;
};

// On the active project; nothing without one.
void ShowGenerationScripts();
