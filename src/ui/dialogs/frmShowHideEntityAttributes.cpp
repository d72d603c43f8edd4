#include "ui/dialogs/frmShowHideEntityAttributes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "diagram/dgcontrols.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zSmallEditCommands.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDialogStrip.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

TVELEntity* ShapeEntityOf(const TDGEntityControl& shape) { return dynamic_cast<TVELEntity*>(shape.ModelObject); }

}  // namespace

TFormShowHideEntityAttributes::TFormShowHideEntityAttributes(QWidget* parent, TDGEntityControl& shape)
    : TFormSTDDialog(parent, "FormShowHideEntityAttributes"), Shape(shape) {
  setWindowTitle(QStringLiteral("Show/hide attributes"));
  HelpTopic = "Hidingattributes";
  auto* layout = new QVBoxLayout(pMain);
  auto* info = new QLabel(
      QStringLiteral("Select the attributes you would like to show or hide. Checked attributes will be displayed. "
                     "Note that you can also hide attributes on a higher level (complete model/diagram). Select "
                     "Diagrams | Globally hidden attributes from the menu for that."),
      pMain);
  info->setWordWrap(true);
  layout->addWidget(info);
  auto* strip = new QHBoxLayout;
  sbSelectAll = NewDialogStripButton(pMain, "sbSelectAll", ":/glyphs/CHECK.png", "Select all", true);
  sbDeselectAll = NewDialogStripButton(pMain, "sbDeselectAll", ":/glyphs/UNCHECK.png", "Deselect all", true);
  lSelected = new QLabel(pMain);
  lSelected->setObjectName(QStringLiteral("lSelected"));
  // Room for the count of a wide table without cutting it.
  lSelected->setMinimumWidth(lSelected->fontMetrics().horizontalAdvance(QStringLiteral("9999 of 9999 items selected.")));
  cbFilter = new TVELLabeledFilterComboBox(pMain);
  cbFilter->setObjectName(QStringLiteral("cbFilter"));
  cbFilter->setMinimumWidth(150);
  sbFilter = new QToolButton(pMain);
  sbFilter->setObjectName(QStringLiteral("sbFilter"));
  sbFilter->setText(QStringLiteral("Filter"));
  sbFilter->setToolTip(QStringLiteral("Select all objects of your active diagram"));
  strip->addWidget(sbSelectAll);
  strip->addWidget(sbDeselectAll);
  strip->addWidget(lSelected);
  strip->addStretch(1);
  // The combo's caption is its sibling, placed beside it on every move.
  strip->addSpacing(QFontMetrics(font()).horizontalAdvance(QStringLiteral("Filter:")) + 8);
  strip->addWidget(cbFilter);
  strip->addWidget(sbFilter);
  layout->addLayout(strip);
  lFilter = new QLabel(pMain);
  lFilter->setObjectName(QStringLiteral("lFilter"));
  layout->addWidget(lFilter);
  List = new TVELFilteredListBox(pMain);
  List->setObjectName(QStringLiteral("List"));
  List->SelectedLabel = lSelected;
  List->FilterLabel = lFilter;
  cbFilter->FilteredListBox = List;
  layout->addWidget(List, 1);
  pMain->setMinimumSize(640, 380);

  connect(sbSelectAll, &QToolButton::clicked, this, GuardedSlot([this] { SetShownChecks(true); }));
  connect(sbDeselectAll, &QToolButton::clicked, this, GuardedSlot([this] { SetShownChecks(false); }));
  // A refilter checks every item it shows: the checks made so far are
  // taken first and given back after it.
  connect(sbFilter, &QToolButton::clicked, this, GuardedSlot([this] {
            TakeChecks();
            cbFilter->Click();
            MarkItems();
          }));
  connect(cbFilter, &QComboBox::activated, this, GuardedSlot([this] { MarkItems(); }));
  connect(cbFilter->lineEdit(), &QLineEdit::returnPressed, this, GuardedSlot([this] { MarkItems(); }));
}

void TFormShowHideEntityAttributes::InitControls() {
  List->AllItems.clear();
  List->SpareList.clear();
  const TVELProject* project = AppContext().ActiveProject;
  const auto* diagram = dynamic_cast<const TVELDiagram*>(Shape.Panel);
  if (TVELEntity* entity = ShapeEntityOf(Shape))
    for (auto* attribute : entity->Attributes.Items<TVELAttribute>()) {
      List->AllItems.push_back({attribute->GetName(), attribute});
      if (project != nullptr && project->FindHidingRule(diagram, *attribute) >= 0)
        List->SpareList.push_back(attribute->GetName());
    }
  checks_.clear();
  List->ApplyFilter();
  MarkItems();
}

void TFormShowHideEntityAttributes::TakeChecks() {
  for (int row = 0; row < List->count(); ++row)
    if (const TVELObject* object = List->GetItemObject(row))
      checks_[object] = List->item(row)->checkState() == Qt::Checked;
}

void TFormShowHideEntityAttributes::MarkItems() {
  for (int row = 0; row < List->count(); ++row) {
    QListWidgetItem* item = List->item(row);
    const auto* attribute = dynamic_cast<const TVELAttribute*>(List->GetItemObject(row));
    if (attribute == nullptr) continue;
    const bool ruled = std::find(List->SpareList.begin(), List->SpareList.end(), attribute->GetName()) !=
                       List->SpareList.end();
    if (ruled) {
      item->setCheckState(Qt::Unchecked);
      item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
    } else if (auto known = checks_.find(attribute); known != checks_.end()) {
      item->setCheckState(known->second ? Qt::Checked : Qt::Unchecked);
    } else {
      item->setCheckState(Shape.HiddenAttributes.IndexOf(attribute->ID) >= 0 ? Qt::Unchecked : Qt::Checked);
    }
  }
  List->UpdateSelectedCount();
}

void TFormShowHideEntityAttributes::SetShownChecks(bool checked) {
  for (int row = 0; row < List->count(); ++row) {
    QListWidgetItem* item = List->item(row);
    if (item->flags() & Qt::ItemIsEnabled) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  List->UpdateSelectedCount();
}

void TFormShowHideEntityAttributes::ApplyChanges() {
  std::vector<int32_t> hidden;
  // Items the filter keeps out of the list count as unchecked.
  for (TVELObject* object : List->GetUncheckedObjects()) {
    const auto* attribute = dynamic_cast<const TVELAttribute*>(object);
    if (attribute == nullptr) continue;
    if (std::find(List->SpareList.begin(), List->SpareList.end(), attribute->GetName()) != List->SpareList.end())
      continue;
    hidden.push_back(attribute->ID);
  }
  SetHiddenAttributesCommand(AppContext().UndoList, Shape, hidden);
}

void ShowHideEntityAttributes(TDGEntityControl& shape) {
  TFormShowHideEntityAttributes form(MainWindowWidget(), shape);
  RunModal(form);
}
