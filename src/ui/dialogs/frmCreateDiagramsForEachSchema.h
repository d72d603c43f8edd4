#pragma once
// "Automatically create a diagram for each schema": shows the plan (diagrams
// to create, to update and not linked) and the two choices of the build.
#include "project/zSchemaDiagrams.h"
#include "ui/controls/frmSTD.h"

class QCheckBox;
class QListWidget;

class TFormCreateDiagramsForEachSchema : public TFormSTDDialog {
public:
  TFormCreateDiagramsForEachSchema(QWidget* parent, const TVELSchemaDiagramPlan& plan);

  const TVELSchemaDiagramPlan& Plan;
  QListWidget* lbNewDiagrams = nullptr;
  QListWidget* lbDiagramsToUpdate = nullptr;
  QListWidget* lbDiagramsToDelete = nullptr;
  QCheckBox* chRenameDiagrams = nullptr;
  QCheckBox* chDeleteNonLinkedDiagrams = nullptr;

  void InitControls() override;
};

// The command for the active project: plan, dialog, and on OK the build
// (without layout, not recorded for undo). True when it built.
bool CreateDiagramsForEachSchema();
