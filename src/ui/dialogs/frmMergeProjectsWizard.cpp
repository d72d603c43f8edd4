#include "ui/dialogs/frmMergeProjectsWizard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "compare/zDifferences.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmCompareDifferences.h"
#include "ui/dialogs/zDifferencesView.h"
#include "ui/dialogs/zFormBuilders.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

QLabel* MergeStepText(QWidget* step, QVBoxLayout* layout, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), step);
  label->setWordWrap(true);
  layout->addWidget(label);
  return label;
}

QVBoxLayout* MergeStepLayout(QWidget* step) {
  auto* layout = new QVBoxLayout(step);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(8);
  return layout;
}

// A group box with one list, centred in its row whatever the step's width.
QListWidget* MergeCentredListBox(QWidget* step, QVBoxLayout* layout, const char* caption, const char* name) {
  auto* row = new QHBoxLayout();
  auto* box = new QGroupBox(QString::fromUtf8(caption), step);
  box->setFixedWidth(320);
  auto* boxLayout = new QVBoxLayout(box);
  auto* list = new QListWidget(box);
  list->setObjectName(QString::fromLatin1(name));
  boxLayout->addWidget(list);
  row->addStretch(1);
  row->addWidget(box);
  row->addStretch(1);
  layout->addLayout(row, 1);
  return list;
}

void FillMergeList(QListWidget& list, const TStringList& names, bool checkable, bool checked) {
  list.clear();
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(ToQString(name), &list);
    if (checkable) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    } else {
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
  }
}

}  // namespace

TStringList CheckedListItems(const QListWidget& list) {
  TStringList names;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->checkState() == Qt::Checked) names.push_back(FromQString(list.item(i)->text()));
  return names;
}

TFormMergeProjectsWizard::TFormMergeProjectsWizard(QWidget* parent, TVELProject& project,
                                                   TVELDataDictionary& otherModel, TVELDifferences& differences)
    : TFormSTDWizard(parent, "FormMergeProjectsWizard"),
      project_(project),
      otherModel_(otherModel),
      differences_(differences) {
  setWindowTitle(QStringLiteral("Compare and merge projects"));
  resize(820, 600);

  QWidget* step = AddStep("Welcome");
  QVBoxLayout* layout = MergeStepLayout(step);
  for (const char* text :
       {"The merge tool will merge two projects. After selecting the other Varlo project, the projects will be "
        "compared and the differences will be displayed. You can then select which objects and diagrams in the "
        "active project you would like to update. ",
        "Steps in this Merge wizard:", "Select source project to merge with.",
        "Select the database objects to add, delete or update in the active project.", "Select diagrams to add.",
        "Select diagrams to update.", "Select diagrams to delete.", "Summary of what you have selected."})
    MergeStepText(step, layout, text);
  layout->addStretch(1);

  step = AddStep("Select project to merge with");
  eFile = MakeNamedLabeled<TVELLabeledFilePicker>(step, "eFile",
                                                   "Varlo project file (.vlz) to merge with (source project):", -1,
                                                   lpAbove);
  eFile->Filter = "Varlo file (*.vlz)|*.vlz|All files (*.*)|*.*";
  step->installEventFilter(this);

  step = AddStep("Select database objects to update");
  layout = MergeStepLayout(step);
  lblCompareInfo = MergeStepText(step, layout,
                            "Select the objects you want to update in the active project. Please note that this can "
                            "also mean that an object will be deleted. By default all changed objects and objects "
                            "present in the source project but not in the active project are selected.");
  Panel = new TVELDifferencesPanel(step);
  Panel->SetImages(&DifferenceImages());
  Panel->SetDifferences(&differences_);
  Panel->ShowAllStatuses();
  Panel->SetSourceOnlyCaption("Only found in active project");
  Panel->SetDestinationOnlyCaption("Only found in other project");
  Panel->SetSourceCaption("Found in active project");
  Panel->SetDestinationCaption("Found in other project");
  Panel->SetSelectionVisible(true);
  Panel->SetActionVisible(true);
  layout->addWidget(Panel, 1);
  Panel->SetUpperHeight(160);

  step = AddStep("Select diagrams to add");
  layout = MergeStepLayout(step);
  diagramStepContent_.push_back(MergeStepText(step, layout,
                                         "Select the diagrams you want to add to the active project. Please note "
                                         "that the sub(diagrams) listed here are the diagrams that exist in the "
                                         "source project and not in the active project."));
  lstAdd = MergeCentredListBox(step, layout, "Subdiagrams to add: ", "lstAdd");
  diagramStepContent_.push_back(lstAdd->parentWidget());

  step = AddStep("Select diagrams to update");
  layout = MergeStepLayout(step);
  MergeStepText(step, layout,
           "Select the diagrams you want to see updated in your active project. Unchanged diagrams are listed here "
           "as well.  *** Note that the Main diagram is updated automatically.");
  lstUnchanged = MergeCentredListBox(step, layout, "Unchanged subdiagrams: ", "lstUnchanged");
  lstUnchanged->setEnabled(false);
  lstUpdate = MergeCentredListBox(step, layout, "Subdiagrams to update: ", "lstUpdate");

  step = AddStep("Select diagrams to delete");
  layout = MergeStepLayout(step);
  MergeStepText(step, layout, "Select the subdiagrams you want to delete from the active project.");
  lstDelete = MergeCentredListBox(step, layout, "Subdiagrams to delete: ", "lstDelete");

  step = AddStep("Summary");
  layout = MergeStepLayout(step);
  MergeStepText(step, layout, "Below you find a summary of what you have selected to merge.");
  memSummary = new QPlainTextEdit(step);
  memSummary->setObjectName(QStringLiteral("memSummary"));
  memSummary->setReadOnly(true);
  layout->addWidget(memSummary, 1);
}

std::string TFormMergeProjectsWizard::FileName() const { return FromQString(eFile->text()); }

void TFormMergeProjectsWizard::InitControls() {
  eFile->setText(ToQString(project_.Settings.Merge_Settings.GetValue("MERGEFILE")));
}

bool TFormMergeProjectsWizard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == FindStepPanel(1)) {
    const auto* step = static_cast<QWidget*>(watched);
    eFile->setGeometry(24, 40, std::max(60, step->width() - 48), eFile->sizeHint().height());
    eFile->PlaceBoundParts();
  }
  return TFormSTDWizard::eventFilter(watched, event);
}

void TFormMergeProjectsWizard::LeaveStep(int step) {
  if (step != 1) return;
  source_ = LoadMergeSource(std::filesystem::path(FileName()), project_.FileName(), project_.DataDictionary,
                            otherModel_);
}

void TFormMergeProjectsWizard::EnterStep(int step) {
  switch (step) {
    case 2: EnterCompare(); break;
    case 3: EnterDiagramLists(); break;
    case 6: EnterSummary(); break;
    default: break;
  }
}

void TFormMergeProjectsWizard::EnterCompare() {
  differences_.FreeAll();
  Panel->hide();
  Panel->ClearAll();
  lblCompareInfo->hide();
  bool anyDifferent = false;
  {
    ShowProgress("Comparing database objects of active project and source project. Please wait...");
    const TScopeExit hide([] { HideProgress(); });
    anyDifferent = CompareForMerge(project_.DataDictionary, otherModel_, differences_);
  }
  lblCompareInfo->show();
  Panel->show();
  TVELDifferencesGrid* grid = Panel->ResultsGrid();
  grid->GetFilterButton(0)->SetDown(!anyDifferent);
  ShowComparedKindFilters(*grid, project_.DataDictionary.DatabaseSettings.get(),
                          otherModel_.DatabaseSettings.get());
  Panel->RefreshGrid();
  Panel->FocusFirstRow();
}

void TFormMergeProjectsWizard::EnterDiagramLists() {
  for (QListWidget* list : {lstAdd, lstUnchanged, lstUpdate, lstDelete}) list->clear();
  for (QWidget* widget : diagramStepContent_) widget->hide();
  TVELMergeDiagramLists lists;
  {
    ShowProgress("Loading and comparing (sub)diagrams. Please wait...");
    const TScopeExit hide([] { HideProgress(); });
    lists = ListMergeDiagrams(project_, source_.DiagramsText, otherModel_);
  }
  FillMergeList(*lstAdd, lists.ToAdd, true, true);
  FillMergeList(*lstUnchanged, lists.Unchanged, false, false);
  FillMergeList(*lstUpdate, lists.ToUpdate, true, true);
  FillMergeList(*lstDelete, lists.ToDelete, true, false);
  for (QWidget* widget : diagramStepContent_) widget->show();
}

void TFormMergeProjectsWizard::EnterSummary() {
  memSummary->setPlainText(ToQString(MergeSummaryText(FileName(), differences_, CheckedListItems(*lstAdd),
                                                      CheckedListItems(*lstDelete), CheckedListItems(*lstUpdate))));
}

void TFormMergeProjectsWizard::ApplyChanges() {
  TVELSettingsList& settings = project_.Settings.Merge_Settings;
  settings.SetValue("DIAGRAMSTOADD", JoinStrings(CheckedListItems(*lstAdd), ";"));
  settings.SetValue("DIAGRAMSTOUPDATE", JoinStrings(CheckedListItems(*lstUpdate), ";"));
  settings.SetValue("DIAGRAMSTODELETE", JoinStrings(CheckedListItems(*lstDelete), ";"));
  settings.SetValue("MERGEFILE", FileName());
}

bool ShowMergeProjectsWizard(TVELDataDictionary& otherModel, TVELDifferences& differences, std::string& otherText) {
  otherText.clear();
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  TFormMergeProjectsWizard wizard(MainWindowWidget(), *project, otherModel, differences);
  if (RunModal(wizard) != mrOK) return false;
  otherText = wizard.OtherText();
  return true;
}
