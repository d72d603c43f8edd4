// "&Align", and the commands of an entity popup's run-time "In diagrams"
// list: one of the diagrams that show the entity made active with the entity
// selected, and the choice of which diagrams show it. The main diagram shows
// every entity whatever is chosen, so its shape is never touched here.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zDiagramDrops.h"
#include "project/zProject.h"
#include "ui/dialogs/frmAlign.h"
#include "ui/dialogs/frmManageDiagramOccurrences.h"
#include "ui/main/main.h"

void TFormMain::CreateDiagramCommandItems() {
  QAction* align = MenuItem("&Edit/&Align");
  WireItem(align, [this] {
    AlignSelection();
    RefreshUserInterface();
  });
  for (QAction* same : {findChild<QAction*>("sbAlign"), PopupMenuItem(PopupDiagramWindow, "Align...")})
    WireItem(same, [align] { align->trigger(); });
}

void TFormMain::DoClickInDiagramsMenu(int32_t objectId, int position) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  // The list holds the diagrams that show the object, in the project's order.
  std::vector<TVELDiagram*> showing;
  for (int i = 0; i < project->Diagrams.Count(); ++i)
    if (TVELDiagram* diagram = project->Diagrams.Get(i); diagram->ContainsObjectID(objectId))
      showing.push_back(diagram);
  if (position < 0 || position >= static_cast<int>(showing.size())) return;
  TVELDiagram* diagram = showing[static_cast<std::size_t>(position)];
  ActivateDiagram(diagram);
  diagram->SelectObjectByID(objectId);
  RefreshUserInterface();
}

void TFormMain::DoClickManageDiagramOccurrencesMenu(int32_t objectId) {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  TVELNamedObject* object = project->DataDictionary.FindByID(objectId);
  if (object == nullptr) return;
  TStringList chosen;
  if (!ManageDiagramOccurrences(*object, chosen)) return;
  ManageDiagramOccurrencesCommand(*project, *undo_, *object, chosen);
  if (TVELDiagram* active = ActiveDiagram()) active->Repaint();
  RefreshUserInterface();
}
