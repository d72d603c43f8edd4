#include "ui/editors/frmManageLabels.h"

#include <QVBoxLayout>

#include "diagram/zDiagram.h"
#include "model/zLabels.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zLabelChanges.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"

namespace {
std::string GridKey() { return std::string(kAppRegistryKey) + "\\grids\\managelabels"; }
}  // namespace

TFormManageLabels::TFormManageLabels(QWidget* parent, TVELLabels& labels)
    : TFormSTDDialog(parent, "FormManageLabels"), labels_(labels), working_(std::make_unique<TVELLabels>()) {
  setWindowTitle(QStringLiteral("Manage labels"));
  resize(647, 481);
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(8, 8, 8, 8);
  Grid = new TVELGrid(pMain);
  Grid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(Grid);
  Grid->AddColumn("Label name", "ObjectName", 140, gekText);
  Grid->AddColumn("Color", "labelcolor", 140, gekColor);
  Grid->SetButtons(4 | 16);
  Grid->SetAddHint("Add label (CTRL-Insert)");
  Grid->SetDeleteHint("Delete label (CTRL-Del)");
  Grid->UpdatePopupMenu();
  Grid->OnButtonClick = [this](QObject* sender) {
    if (sender == Grid->AddButton.data()) AddClick();
    else if (sender == Grid->DeleteButton.data()) DeleteClick();
  };
  Grid->OnHeaderClick = [this](TVELGridBase*, int column) {
    const bool descending = Grid->SortColumn() == column && Grid->SortDirection() == Qt::AscendingOrder;
    Grid->SortTree(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  };
  Grid->LoadColumnWidths(GridKey());
}

TFormManageLabels::~TFormManageLabels() {
  Guarded([this] { Grid->SaveColumnWidths(GridKey()); });
}

void TFormManageLabels::InitControls() {
  CopyLabels(labels_, *working_);
  Grid->Rows = working_.get();
  Grid->Refresh();
}

void TFormManageLabels::AddClick() {
  TVELLabel* label = working_->AddLabel();
  Grid->Refresh();
  Grid->SelectObject(label);
}

void TFormManageLabels::DeleteClick() {
  TVELNamedObject* focused = Grid->GetFocusedObject();
  if (focused == nullptr) return;
  const int index = working_->IndexOf(focused);
  Grid->Refresh();
  working_->DeleteObject(focused);
  Grid->Refresh();
  if (index >= 0 && index < working_->Count()) Grid->SelectObject(working_->GetObject(index));
}

void TFormManageLabels::done(int result) {
  // A refused cell has shown its message already and keeps its editor.
  if (result == mrOK && !Grid->EndEditing()) return;
  TFormSTDDialog::done(result);
}

void TFormManageLabels::ApplyChanges() {
  TVELProject* project = AppContext().ActiveProject;
  if (project != nullptr && &project->Labels == &labels_) {
    ApplyLabelChangesCommand(AppContext().UndoList, *project, *working_);
  } else {
    CheckLabelNames(*working_);
    CopyLabels(*working_, labels_);
  }
  if (AppContext().ActiveDiagram != nullptr) RefreshShapes(*AppContext().ActiveDiagram);
}

void ManageLabels(TVELLabels& labels) {
  TFormManageLabels form(MainWindowWidget(), labels);
  RunModal(form);
}
