#pragma once
// The dialog that gathers what a database generation needs: the target and
// its output parameters, the options, the generation directive, the objects
// to generate and whether to archive the model. OK writes it all into the
// active project's settings and the Selected flags of the model's objects.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <string>

#include "ui/controls/frmSimple.h"

class TFrameLoadDatabase;
class TFrameObjectsCheckListBox;
class TTargetDatabases;
class TVELDataDictionary;
class TVELDatabaseSettings;
class TVELLabeledComboBox;
class TVELProject;
class TVELSettingsListInspector;

class TFormGenerate : public TFormSimple {
public:
  TFormGenerate(QWidget* parent, TVELProject& project, TVELDataDictionary& model);
  ~TFormGenerate() override;

  QLabel* lblInfo = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsGeneral = nullptr;
  QWidget* tsOptions = nullptr;
  QWidget* tsConditional = nullptr;
  QWidget* tsSelection = nullptr;
  TFrameLoadDatabase* Frame = nullptr;
  TVELSettingsListInspector* Inspector = nullptr;
  TVELLabeledComboBox* cbDirective = nullptr;
  TFrameObjectsCheckListBox* CheckTree = nullptr;
  QToolButton* sbCheckAll = nullptr;
  QToolButton* sbUncheckAll = nullptr;
  QToolButton* sbCheckAllInActiveDiagram = nullptr;
  QCheckBox* cbArchiveModel = nullptr;

  // The inspector's item filter: the option as the generation target offers it.
  bool IsOptionSupported(const std::string& key);
  // The model's own definition when the frame is on the model's target, else
  // the frame's.
  const TVELDatabaseSettings& GetTargetSettings() const;

  void PageControlChange();
  void sbCheckAllInActiveDiagramClick();
  void done(int result) override;

protected:
  void InitControls() override;

private:
  // The close query of OK; raises the message that keeps the dialog open.
  void StoreSettings();

  TVELProject& project_;
  TVELDataDictionary& model_;
  std::unique_ptr<TTargetDatabases> ownCatalogue_;
};

// The modal dialog on the model of the active project; true on OK.
bool ShowGenerateDialog(TVELDataDictionary& model);
