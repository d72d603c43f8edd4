#include "ui/dialogs/frmSelectObjectsToAddToProject.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <vector>

#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zImportDialogRules.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

namespace {

constexpr const char* kSelectionTabNames[] = {"Tables", "Views", "Procedures", "Sequences"};

QToolButton* MakeSelectionSpeedButton(QWidget* parent, const char* glyph, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setIcon(ControlGlyph(glyph));
  button->setToolTip(QString::fromUtf8(hint));
  button->setAutoRaise(true);
  return button;
}

TFormSelectObjectsToAddToProject::TSelectionTab MakeSelectionTab(QTabWidget* pages, const std::string& kind) {
  TFormSelectObjectsToAddToProject::TSelectionTab tab;
  tab.Page = new QWidget(pages);
  tab.Page->setObjectName(ToQString("ts" + kind));
  auto* layout = new QVBoxLayout(tab.Page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QWidget(tab.Page);
  top->setFixedHeight(32);
  tab.Filter = new TVELLabeledFilterComboBox(top);
  tab.Filter->setObjectName(ToQString("cb" + kind + "Filter"));
  const int left = tab.Filter->BoundLabel()->width() + 8;
  tab.Filter->setGeometry(left, 5, 220, 22);
  tab.bFilter = new QPushButton(QStringLiteral("Filter"), top);
  tab.bFilter->setObjectName(ToQString("b" + kind + "Filter"));
  tab.bFilter->setGeometry(left + 226, 4, 60, 24);
  tab.SelectAll = MakeSelectionSpeedButton(top, "CHECK", "Select all");
  tab.SelectAll->setGeometry(left + 292, 4, 24, 24);
  tab.DeselectAll = MakeSelectionSpeedButton(top, "UNCHECK", "Deselect all");
  tab.DeselectAll->setGeometry(left + 318, 4, 24, 24);
  layout->addWidget(top);
  tab.List = new TVELFilteredListBox(tab.Page);
  tab.List->setObjectName(ToQString("lb" + kind));
  layout->addWidget(tab.List, 1);
  auto* counters = new QHBoxLayout();
  tab.lSelected = new QLabel(tab.Page);
  tab.lSelected->setObjectName(ToQString("l" + kind + "Selected"));
  tab.lFilter = new QLabel(tab.Page);
  tab.lFilter->setObjectName(ToQString("l" + kind + "Filter"));
  counters->addWidget(tab.lSelected);
  counters->addStretch(1);
  counters->addWidget(tab.lFilter);
  layout->addLayout(counters);
  tab.List->SelectedLabel = tab.lSelected;
  tab.List->FilterLabel = tab.lFilter;
  tab.Filter->FilteredListBox = tab.List;
  pages->addTab(tab.Page, ToQString(kind));
  return tab;
}

void FillSelectionList(TVELFilteredListBox& list, const TVELObjectRefs& objects) {
  list.AllItems.clear();
  for (TVELNamedObject* object : objects)
    if (auto* databaseObject = dynamic_cast<TVELDatabaseObject*>(object))
      list.AllItems.push_back({databaseObject->GetNonQuotedQualifiedName(), databaseObject});
  list.Filter.clear();
  list.ApplyFilter();
}

// After a failed run: the entries of deleted objects go, and what the user
// had unticked stays unticked.
void DropDeletedEntries(TVELFilteredListBox& list, const std::set<TVELObject*>& deleted) {
  const std::vector<TVELObject*> unchecked = list.GetUncheckedObjects();
  std::erase_if(list.AllItems, [&](const TVELListEntry& entry) { return deleted.count(entry.Object) > 0; });
  list.ApplyFilter();
  for (int row = 0; row < list.count(); ++row)
    if (std::find(unchecked.begin(), unchecked.end(), list.GetItemObject(row)) != unchecked.end())
      list.item(row)->setCheckState(Qt::Unchecked);
  list.UpdateSelectedCount();
}

}  // namespace

TFormSelectObjectsToAddToProject::TFormSelectObjectsToAddToProject(QWidget* parent, TVELDataDictionary& model)
    : TFormSTDDialog(parent, "FormSelectObjectsToAddToProject"), model_(model) {
  setWindowTitle(QStringLiteral("Select objects to add to your project"));
  resize(460, 480);
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(4, 4, 4, 4);
  lInfo = new QLabel(QStringLiteral("Please select the objects you want to add to your project. Please note that by "
                                    "default all objects are selected. This list displays tables, procedures and "
                                    "views. Triggers etc are added automatically when the table (owner) is selected."),
                     pMain);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  layout->addWidget(lInfo);
  PageControl = new QTabWidget(pMain);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl, 1);
  for (std::size_t i = 0; i < Tabs.size(); ++i) {
    Tabs[i] = MakeSelectionTab(PageControl, kSelectionTabNames[i]);
    TSelectionTab& tab = Tabs[i];
    connect(tab.SelectAll, &QToolButton::clicked, this, GuardedSlot([&tab] { tab.List->CheckAll(); }));
    connect(tab.DeselectAll, &QToolButton::clicked, this, GuardedSlot([&tab] { tab.List->UncheckAll(); }));
    connect(tab.bFilter, &QPushButton::clicked, this, GuardedSlot([&tab] { tab.Filter->Click(); }));
  }
}

void TFormSelectObjectsToAddToProject::InitControls() {
  TVELRegistry registry;
  const bool stored = registry.OpenKey(ImportSelectionKey(), false);
  for (std::size_t i = 0; i < Tabs.size(); ++i)
    Tabs[i].Filter->SetFilterHistory(stored ? ReadRegString(registry, kImportSelectionHistories[i], "") : "");
  TVELObjectRefs objects[4];
  model_.GetEntities(objects[0]);
  model_.GetViews(objects[1]);
  model_.GetProcedures(objects[2]);
  model_.GetSequences(objects[3]);
  for (std::size_t i = 0; i < Tabs.size(); ++i) FillSelectionList(*Tabs[i].List, objects[i]);
  const TVELDatabaseSettings* settings = model_.DatabaseSettings.get();
  PageControl->setTabVisible(1, settings != nullptr && settings->enableviews);
  PageControl->setTabVisible(2, settings != nullptr && settings->enableprocedures);
  PageControl->setTabVisible(3, settings != nullptr && settings->enablesequences);
  PageControl->setCurrentIndex(0);
}

void TFormSelectObjectsToAddToProject::ApplyChanges() {
  TVELRegistry registry;
  registry.OpenKey(ImportSelectionKey(), true);
  for (std::size_t i = 0; i < Tabs.size(); ++i)
    registry.WriteString(kImportSelectionHistories[i], Tabs[i].Filter->GetFilterHistory());
  registry.CloseKey();

  std::vector<int32_t> ids;
  std::vector<TVELObject*> objects;
  for (const TSelectionTab& tab : Tabs)
    for (TVELObject* object : tab.List->GetUncheckedObjects())
      if (auto* named = dynamic_cast<TVELNamedObject*>(object)) {
        ids.push_back(named->ID);
        objects.push_back(object);
      }
  try {
    DeleteObjectsLeftOut(model_, ids);
  } catch (...) {
    // The lists must not offer the objects that are gone.
    std::set<TVELObject*> deleted;
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (static_cast<TVELObject*>(model_.FindByID(ids[i])) != objects[i]) deleted.insert(objects[i]);
    for (const TSelectionTab& tab : Tabs) DropDeletedEntries(*tab.List, deleted);
    throw;
  }
}

bool SelectObjectsToAddToProject(TVELDataDictionary& model) {
  TFormSelectObjectsToAddToProject form(MainWindowWidget(), model);
  return RunModal(form) == QDialog::Accepted;
}
