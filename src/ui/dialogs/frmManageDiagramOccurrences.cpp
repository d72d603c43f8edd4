#include "ui/dialogs/frmManageDiagramOccurrences.h"

#include <QLabel>
#include <QVBoxLayout>

#include "model/zNamedObject.h"
#include "project/zProject.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormManageOccurrencesInDiagrams::TFormManageOccurrencesInDiagrams(QWidget* parent, TVELProject& project,
                                                                   const TVELNamedObject& object)
    : TFormSTDDialog(parent, "FormManageOccurrencesInDiagrams"), Project(project), Object(object) {
  setWindowTitle(QStringLiteral("Manage occurrences in diagrams"));
  HelpTopic = "Hidingattributes";
  auto* layout = new QVBoxLayout(pMain);
  auto* info = new QLabel(
      QStringLiteral("An object can occur in multiple (sub)diagrams. The list below displays all the diagrams. A "
                     "checked item means that the object occurs in that diagram. Check/uncheck diagrams in the list "
                     "to add or remove the object."),
      pMain);
  info->setWordWrap(true);
  layout->addWidget(info);
  lb = new TCheckListView(pMain);
  lb->setObjectName(QStringLiteral("lb"));
  layout->addWidget(lb, 1);
  pMain->setMinimumSize(360, 300);
}

void TFormManageOccurrencesInDiagrams::InitControls() {
  std::vector<TCheckableRow> rows;
  for (int i = 0; i < Project.Diagrams.Count(); ++i) {
    const TVELDiagram* diagram = Project.Diagrams.Get(i);
    // The main diagram always holds the object.
    rows.push_back({diagram->Name, diagram->ContainsObjectID(Object.ID), !diagram->IsMainDiagram});
  }
  lb->Rows().SetRows(std::move(rows));
}

TStringList TFormManageOccurrencesInDiagrams::CheckedDiagramNames() const {
  return lb->Rows().CheckedTexts();
}

bool ManageDiagramOccurrences(const TVELNamedObject& object, TStringList& names) {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  TFormManageOccurrencesInDiagrams form(MainWindowWidget(), *project, object);
  if (RunModal(form) != mrOK) return false;
  const TStringList checked = form.CheckedDiagramNames();
  names.insert(names.end(), checked.begin(), checked.end());
  return true;
}
