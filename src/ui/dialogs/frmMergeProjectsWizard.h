#pragma once
// "Compare and merge projects": the user picks another project file, ticks
// the differences of the models to take over and the subdiagrams to add,
// update and delete, and confirms a summary. Finish stores the choices in the
// project's Merge_Settings; the caller merges with them afterwards.
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <string>

#include "project/zMergeProjects.h"
#include "ui/dialogs/frmWizardBase.h"

class TVELDataDictionary;
class TVELDifferences;
class TVELDifferencesPanel;
class TVELLabeledFilePicker;
class TVELProject;

class TFormMergeProjectsWizard : public TFormSTDWizard {
public:
  // Neither the project, nor the model and the list it fills, are owned.
  TFormMergeProjectsWizard(QWidget* parent, TVELProject& project, TVELDataDictionary& otherModel,
                           TVELDifferences& differences);

  TVELLabeledFilePicker* eFile = nullptr;
  QLabel* lblCompareInfo = nullptr;
  TVELDifferencesPanel* Panel = nullptr;
  QListWidget* lstAdd = nullptr;
  QListWidget* lstUnchanged = nullptr;
  QListWidget* lstUpdate = nullptr;
  QListWidget* lstDelete = nullptr;
  QPlainTextEdit* memSummary = nullptr;

  // The other project's current model text, once step 1 was left.
  const std::string& OtherText() const { return source_.Text; }
  std::string FileName() const;

protected:
  void InitControls() override;
  void LeaveStep(int step) override;
  void EnterStep(int step) override;
  void ApplyChanges() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void EnterCompare();
  void EnterDiagramLists();
  void EnterSummary();

  TVELProject& project_;
  TVELDataDictionary& otherModel_;
  TVELDifferences& differences_;
  TVELMergeSource source_;
  std::vector<QWidget*> diagramStepContent_;
};

// Runs the wizard for the active project; on Finish true and the other
// project's current model text, on Cancel false and an empty text.
bool ShowMergeProjectsWizard(TVELDataDictionary& otherModel, TVELDifferences& differences, std::string& otherText);

// The ticked items of a check list, in list order.
TStringList CheckedListItems(const QListWidget& list);
