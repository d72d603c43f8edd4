#pragma once
// How the model is updated from a database or a script: whether the model
// keeps relationships the database lacks and whether new and changed
// objects are labelled. The values live in the project's AltModel_Options.
#include <QTabWidget>

#include "ui/controls/frmSTD.h"

class TVELInfoLabel;
class TVELProject;
class TVELSettingsListInspector;

class TFormUpdateModel : public TFormSTD {
public:
  TFormUpdateModel(QWidget* owner, TVELProject& project);

  TVELInfoLabel* lInfo = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsOptions = nullptr;
  TVELSettingsListInspector* Inspector = nullptr;

  void InitControls() override;

protected:
  void ApplyChanges() override;

private:
  TVELProject& project_;
};

// The active project's options; true on OK.
bool ShowUpdateModelOptions();
