#include "ui/dialogs/frmCreateDiagramsForEachSchema.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

QListWidget* AddPlanGroup(QWidget* parent, QVBoxLayout* layout, const char* caption, const char* listName) {
  auto* group = new QGroupBox(parent);
  auto* inner = new QVBoxLayout(group);
  auto* title = new QLabel(QString::fromUtf8(caption), group);
  inner->addWidget(title);
  auto* list = new QListWidget(group);
  list->setObjectName(QString::fromLatin1(listName));
  list->setMinimumHeight(70);
  inner->addWidget(list);
  layout->addWidget(group);
  return list;
}

void FillPlanList(QListWidget* list, const TStringList& lines) {
  list->clear();
  for (const std::string& line : lines) list->addItem(ToQString(line));
}

}  // namespace

TFormCreateDiagramsForEachSchema::TFormCreateDiagramsForEachSchema(QWidget* parent, const TVELSchemaDiagramPlan& plan)
    : TFormSTDDialog(parent, "FormCreateDiagramsForEachSchema"), Plan(plan) {
  setWindowTitle(QStringLiteral("Automatically create a diagram for each schema"));
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  auto* info = new QLabel(QStringLiteral("For each schema, a subdiagram will be created. If the subdiagram already "
                                         "exists, it will be updated. You can also choose to delete non linked "
                                         "subdiagrams automatically."),
                          pMain);
  info->setWordWrap(true);
  layout->addWidget(info);
  lbNewDiagrams = AddPlanGroup(pMain, layout, "The following diagrams will be created:", "lbNewDiagrams");
  lbDiagramsToUpdate = AddPlanGroup(pMain, layout, "The following diagrams will be updated:", "lbDiagramsToUpdate");
  chRenameDiagrams = new QCheckBox(QStringLiteral("Rename diagram when name differs from schema name"), pMain);
  chRenameDiagrams->setObjectName(QStringLiteral("chRenameDiagrams"));
  layout->addWidget(chRenameDiagrams);
  lbDiagramsToDelete =
      AddPlanGroup(pMain, layout, "The following diagrams are not linked to a schema:", "lbDiagramsToDelete");
  chDeleteNonLinkedDiagrams = new QCheckBox(QStringLiteral("Delete non linked diagrams"), pMain);
  chDeleteNonLinkedDiagrams->setObjectName(QStringLiteral("chDeleteNonLinkedDiagrams"));
  layout->addWidget(chDeleteNonLinkedDiagrams);
  pMain->setMinimumSize(440, 460);
}

void TFormCreateDiagramsForEachSchema::InitControls() {
  FillPlanList(lbNewDiagrams, Plan.NewSchemas);
  FillPlanList(lbDiagramsToUpdate, SchemaPlanMappingLines(Plan));
  FillPlanList(lbDiagramsToDelete, Plan.NonLinked);
}

bool CreateDiagramsForEachSchema() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  TVELObjectRefs entities;
  project->DataDictionary.GetEntities(entities);
  TVELSchemaDiagramPlan plan;
  PlanSchemaDiagrams(*project, entities, plan);
  TFormCreateDiagramsForEachSchema form(MainWindowWidget(), plan);
  if (RunModal(form) != mrOK) return false;
  TVELSchemaDiagramOptions options;
  options.Rename = form.chRenameDiagrams->isChecked();
  options.DeleteNonLinked = form.chDeleteNonLinkedDiagrams->isChecked();
  form.hide();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  BuildSchemaDiagrams(*project, entities, plan, options);
  return true;
}
