#include "ui/dialogs/frmManageDiagramOccurrences.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "model/zNamedObject.h"
#include "project/zProject.h"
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
  lb = new QListWidget(pMain);
  lb->setObjectName(QStringLiteral("lb"));
  layout->addWidget(lb, 1);
  pMain->setMinimumSize(360, 300);
}

void TFormManageOccurrencesInDiagrams::InitControls() {
  lb->clear();
  for (int i = 0; i < Project.Diagrams.Count(); ++i) {
    const TVELDiagram* diagram = Project.Diagrams.Get(i);
    auto* item = new QListWidgetItem(ToQString(diagram->Name), lb);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(diagram->ContainsObjectID(Object.ID) ? Qt::Checked : Qt::Unchecked);
    // The main diagram always holds the object.
    if (diagram->IsMainDiagram) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
  }
}

TStringList TFormManageOccurrencesInDiagrams::CheckedDiagramNames() const {
  TStringList names;
  for (int row = 0; row < lb->count(); ++row)
    if (lb->item(row)->checkState() == Qt::Checked) names.push_back(FromQString(lb->item(row)->text()));
  return names;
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
