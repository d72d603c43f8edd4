#include "ui/dialogs/frmHiddenRelationships.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "diagram/zDiagram.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zSmallEditCommands.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDialogStrip.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"

namespace {

std::string RelationshipEndName(const TVELEntity* entity) { return entity != nullptr ? entity->GetName() : std::string(); }

}  // namespace

TVELHiddenRelationshipsGrid::TVELHiddenRelationshipsGrid(QWidget* parent) : TVELGrid(parent) {
  AddColumn("Select", "SELECTED", 45, gekCheckBox);
  AddColumn("Relationship", "objectname", 200, gekText);
  AddColumn("Parent", "ep_parententity", 130, gekText);
  AddColumn("Child", "ep_childentity", 130, gekText);
  for (std::size_t column = 1; column < ColumnEditable.size(); ++column) ColumnEditable[column] = 0;
}

TFormHiddenRelationships::TFormHiddenRelationships(QWidget* parent, TVELDiagram& diagram)
    : TFormSTDDialog(parent, "FormHiddenRelationships"),
      Diagram(diagram),
      RowObjects(std::make_unique<TVELNamedObjectsList>()) {
  setWindowTitle(QStringLiteral("Show/hide relationships"));
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  auto* info = new QLabel(
      QStringLiteral("Here you can select the relationships you want to show or hide. Please note that you can hide "
                     "a relationship line also in the relationship's context menu. The relationships listed here "
                     "are only the relationships available in your active (sub)diagram."),
      pMain);
  info->setWordWrap(true);
  layout->addWidget(info);
  auto* strip = new QHBoxLayout;
  sbSelectAll = NewDialogStripButton(pMain, "sbSelectAll", ":/glyphs/CHECK.png", "Select all", true);
  sbDeselectAll = NewDialogStripButton(pMain, "sbDeselectAll", ":/glyphs/UNCHECK.png", "Deselect all", true);
  strip->addWidget(sbSelectAll);
  strip->addWidget(sbDeselectAll);
  strip->addStretch(1);
  layout->addLayout(strip);
  Grid = new TVELHiddenRelationshipsGrid(pMain);
  Grid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(Grid, 1);
  SortGridOnHeaderClick(*Grid);
  pMain->setMinimumSize(540, 360);
  connect(sbSelectAll, &QToolButton::clicked, this, GuardedSlot([this] { SelectAll(true); }));
  connect(sbDeselectAll, &QToolButton::clicked, this, GuardedSlot([this] { SelectAll(false); }));
}

TFormHiddenRelationships::~TFormHiddenRelationships() {
  // The grid's rows point into the list.
  Grid->Rows = nullptr;
  Grid->Clear();
}

void TFormHiddenRelationships::InitControls() {
  Grid->Rows = nullptr;
  Grid->Clear();
  RowObjects->FreeAll();
  for (TDGConnector* connector : Diagram.Connectors()) {
    const auto* relationship = dynamic_cast<const TVELRelationship*>(connector->ModelObject);
    if (relationship == nullptr) continue;
    auto row = std::make_unique<TVELNamedObject>(nullptr);
    row->Name = relationship->GetName();
    row->ID = relationship->ID;
    row->SetPropertyValue("ep_parententity", RelationshipEndName(relationship->GetParentEntity()));
    row->SetPropertyValue("ep_childentity", RelationshipEndName(relationship->GetChildEntity()));
    row->Selected = !connector->Hidden;
    RowObjects->Add(std::move(row));
  }
  Grid->Rows = RowObjects.get();
  Grid->Refresh();
}

void TFormHiddenRelationships::SelectAll(bool selected) {
  for (TVELNamedObject* row : *RowObjects) row->Selected = selected;
  Grid->Refresh();
}

void TFormHiddenRelationships::ApplyChanges() {
  Grid->EndEditing();
  std::vector<std::pair<TDGConnector*, bool>> lines;
  for (const TVELNamedObject* row : *RowObjects)
    if (auto* connector = dynamic_cast<TDGConnector*>(Diagram.FindObjectByID(row->ID)))
      lines.emplace_back(connector, !row->Selected);
  SetLinesHiddenCommand(AppContext().UndoList, lines);
}

void ShowHiddenRelationships() {
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (diagram == nullptr) return;
  TFormHiddenRelationships form(MainWindowWidget(), *diagram);
  RunModal(form);
}
