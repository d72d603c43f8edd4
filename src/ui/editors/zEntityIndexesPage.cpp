/*
 * Builds the index editing page and keeps its lower half in step with the index focused in the
 * grid. Bind attaches an entity's index list, Opened then fills the grid and focuses the first
 * index, and CommitEdits gathers what is still being typed. The grid's focus callback, the
 * buttons, Bind and Opened all go through IndexFocusChanged, which is where CurrentIndex is set.
 * The grids, the property editor and the memos work on model objects through pointers, so they
 * have to be detached before such an object is deleted.
 */
#include "ui/editors/zEntityIndexesPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "model/zEntity.h"
#include "model/zIndex.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/frmSelectFromStringList.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zPropertiesEditor.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zEntityPageGrid.h"
#include "ui/editors/zEntitySubPages.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

constexpr int kIndexColumnsWidth = 340;
constexpr int kIndexColumnsGap = 16;
// Appended to kAppRegistryKey both when the widths are loaded in the constructor and when they are
// saved in the destructor; with two different keys the saved widths would not be found again.
constexpr const char* kIndexesWidthsKey = "\\grids\\indexes";
constexpr const char* kNoIndexText = "No index selected.";

}  // namespace

TEntityIndexesPage::TEntityIndexesPage(TVELProject& project, QAbstractButton* okButton,
                                       QAbstractButton* cancelButton, QWidget* parent)
    : QWidget(parent), project_(project), ok_(okButton), cancel_(cancelButton) {
  // May be null: the choice lists are then empty and the optional sort order entries are left out.
  const TVELDatabaseSettings* settings = project_.DataDictionary.DatabaseSettings.get();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  IndexesGrid = new TVELGrid(this);
  std::string labels;
  // Joins the label names with commas for the check list: Core and Audit give "Core,Audit", and no
  // labels give an empty string.
  for (const TVELNamedObject* label : project_.Labels) labels += (labels.empty() ? "" : ",") + label->GetName();
  IndexesGrid->AddColumn("Name/template", "NameTemplate", 220, gekComboBox,
                         project_.GetNameTemplates().GetValue("INDEXNAMETEMPLATE"));
  IndexesGrid->AddColumn("Index name", "IndexName", 240, gekText);
  IndexesGrid->AddColumn("Type", "IndexType", 120, gekDropDownList,
                         settings ? CodeListChoices(settings->idxtypecodes) : std::string());
  IndexesGrid->AddColumn("Labels", "labels", 160, gekCheckList, labels);
  IndexesGrid->SetButtons(23);
  IndexesGrid->SetAddHint("Add index (CTRL-Insert)");
  IndexesGrid->SetDeleteHint("Delete index (CTRL-Del)");
  IndexesGrid->SetUpHint("Move index upwards");
  IndexesGrid->SetDownHint("Move index downwards");
  IndexesGrid->UpdatePopupMenu();
  IndexesGrid->OnButtonClick = [this](QObject* sender) { IndexButtonClick(sender); };
  HookEntityPageGrid(*IndexesGrid, project_, ok_, cancel_);
  // A null node is passed on as a null object, which puts the sub-pages into their empty state.
  IndexesGrid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode* node, int) {
    IndexFocusChanged(node != nullptr ? node->Object : nullptr);
  };
  IndexesGrid->LoadColumnWidths(std::string(kAppRegistryKey) + kIndexesWidthsKey);
  layout->addWidget(IndexesGrid, 1);

  // pProperties is the same widget as SubPages, and IdxPageControl is the tab widget inside it, so
  // a change made through one name shows in the others.
  SubPages = new TEntitySubPages(this);
  pProperties = SubPages;
  IdxPageControl = SubPages->Tabs;
  layout->addWidget(pProperties);

  // General: the property editor, then the column grid at the right.
  auto* general = new QWidget;
  QVBoxLayout* generalLayout = SubPages->AddPage(general, "General");
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  generalLayout->addLayout(row, 1);
  IndexProperties = new TPropertiesEditor(general);
  IndexProperties->EmptyText = kNoIndexText;
  // Sort order is offered only when the settings define codes for it, while the other three
  // properties stay in the editor even with nothing to choose from.
  if (settings != nullptr && !settings->idxordercodes.empty())
    IndexProperties->AddProperty(1, 1, 0, "Sort order", "IndexSortOption", petDropDownList,
                                 CodeListChoices(settings->idxordercodes));
  IndexProperties->AddProperty(1, 2, 0, "Case", "CaseProp", petDropDownList,
                               settings ? CodeListChoices(settings->idxcasecodes) : std::string());
  IndexProperties->AddProperty(1, 3, 0, "Compression", "Compression", petDropDownList,
                               settings ? CodeListChoices(settings->idxcompressioncodes) : std::string());
  IndexProperties->AddProperty(1, 4, 0, "Clustering", "Clustering", petDropDownList,
                               settings ? CodeListChoices(settings->idxclustering) : std::string());
  IndexProperties->OnBeforeChange = [this](TPropertiesEditor*, TVELNamedObject* object, const std::string& property,
                                           const std::string& value) {
    if (CancelHasFocus(cancel_)) return;
    object->ValidatePropertyValue(property, value);
  };
  pIndexColumns = new QWidget(general);
  auto* columnsLayout = new QVBoxLayout(pIndexColumns);
  columnsLayout->setContentsMargins(0, 0, 0, 0);
  IndexColumnsGrid = new TVELGrid(pIndexColumns);
  IndexColumnsGrid->AddColumn("Index column", "indexcolumn", 120, gekText);
  if (settings != nullptr && !settings->idxcolumnordercodes.empty())
    IndexColumnsGrid->AddColumn("Sort order", "indexcolumnsortoption", 120, gekDropDownList,
                                CodeListChoices(settings->idxcolumnordercodes));
  IndexColumnsGrid->SetButtons(IndexColumnButtonMask(settings));
  IndexColumnsGrid->SetAddHint("Add column");
  IndexColumnsGrid->SetAdd2Hint("Add expression");
  IndexColumnsGrid->SetDeleteHint("Delete index column");
  IndexColumnsGrid->UpdatePopupMenu();
  IndexColumnsGrid->OnButtonClick = [this](QObject* sender) { IndexColumnButtonClick(sender); };
  columnsLayout->addWidget(IndexColumnsGrid);
  // Without database settings the flag is true, so the property editor stays on the page with
  // empty lists.
  hasCodeLists_ = settings == nullptr || HasIndexCodeLists(*settings);
  if (hasCodeLists_) {
    row->addWidget(IndexProperties, 1);
    row->addSpacing(kIndexColumnsGap);
    pIndexColumns->setFixedWidth(kIndexColumnsWidth);
    row->addWidget(pIndexColumns);
  } else {
    // Nothing to edit at the left: the columns take the whole sub-page.
    IndexProperties->setFixedWidth(0);
    // Hiding it once is not enough: IndexFocusChanged sets the visibility again on each call and
    // combines it with hasCodeLists_, which keeps the editor hidden.
    IndexProperties->hide();
    row->addWidget(pIndexColumns, 1);
  }

  memIdxOptions = new QPlainTextEdit;
  memIdxNote = new QPlainTextEdit;
  memIdxToDo = new QPlainTextEdit;
  SubPages->AddControlPage(memIdxOptions, "Index options");
  SubPages->AddControlPage(memIdxNote, "Note");
  SubPages->AddControlPage(memIdxToDo, "To do");
  // The entries follow the order in which the pages were added above, which is also the order of
  // the SubPage enum. A new sub-page has to take the same position in all three, since
  // SubPageShown and setCurrentIndex use the enum value as an index.
  shown_ = {true, settings != nullptr && settings->enableindexoptions, true, true};
  SubPages->ShowPages(std::vector<bool>(shown_.begin(), shown_.end()));
  memos_.Bind(memIdxOptions, &TVELIndex::IndexOptions);
  memos_.Bind(memIdxNote, &TVELIndex::Note);
  memos_.Bind(memIdxToDo, &TVELIndex::ToDo);
  // Comes last because it touches the grids, the property editor, the memo bindings and the
  // sub-page texts, which must all exist by then.
  IndexFocusChanged(nullptr);
}

TEntityIndexesPage::~TEntityIndexesPage() {
  // The grid is a child widget, deleted only by the QWidget destructor that runs after this body,
  // so its columns can still be read here.
  Guarded([this] { IndexesGrid->SaveColumnWidths(std::string(kAppRegistryKey) + kIndexesWidthsKey); });
}

// Attaches the page to an entity, or to none when null, without filling the grid; Opened does
// that. The grid gets a pointer to the entity's own list, so the entity must stay alive while it
// is bound. The closing IndexFocusChanged still writes the memos back into the index shown so far,
// which therefore has to exist at this point.
void TEntityIndexesPage::Bind(TVELEntity* entity) {
  entity_ = entity;
  IndexColumnsGrid->Clear();
  IndexColumnsGrid->Rows = nullptr;
  IndexesGrid->Clear();
  IndexesGrid->Rows = entity != nullptr ? &entity->Indexes : nullptr;
  IndexFocusChanged(nullptr);
}

// Refreshes first so that SelectIndex finds a row for the first index. No entity, or one without
// indexes, gives the empty state, and the General tab is brought up in either case.
void TEntityIndexesPage::Opened() {
  IndexesGrid->Refresh();
  if (entity_ != nullptr && entity_->Indexes.Count() > 0)
    SelectIndex(entity_->Indexes.GetObject(0));
  else
    IndexFocusChanged(nullptr);
  IdxPageControl->setCurrentIndex(ispGeneral);
}

// Rebinds everything below the grid to the given object. Null, or an object that is not an index,
// becomes a null CurrentIndex through the dynamic_cast and so leads to the empty state.
void TEntityIndexesPage::IndexFocusChanged(TVELNamedObject* object) {
  // What was typed for the index that loses the focus stays with it.
  if (CurrentIndex != nullptr && CurrentIndex != object) memos_.WriteBack();
  CurrentIndex = dynamic_cast<TVELIndex*>(object);
  TVELIndex* index = CurrentIndex;
  IndexProperties->SetObject(index);
  IndexProperties->Relayout();
  // The old rows are dropped before Rows is pointed at another list, and Refresh then reads the
  // new one.
  IndexColumnsGrid->Clear();
  IndexColumnsGrid->Rows = index != nullptr ? &index->Columns : nullptr;
  IndexColumnsGrid->Refresh();
  memos_.Show(index);
  for (QWidget* control : std::initializer_list<QWidget*>{memIdxOptions, memIdxNote, memIdxToDo, pIndexColumns})
    control->setVisible(index != nullptr);
  IndexProperties->setVisible(index != nullptr && hasCodeLists_);
  SubPages->ShowFocused(index != nullptr, QString::fromUtf8(kNoIndexText));
}

// Passes on what the grid has focused after the attempt, not the object asked for, so the
// sub-pages match the grid even when the object could not be selected.
void TEntityIndexesPage::SelectIndex(TVELNamedObject* index) { IndexFocusChanged(SelectGridObject(*IndexesGrid, index)); }

// Tells the add and delete buttons apart by comparing the sender with the grid's own; another
// sender falls through without effect here.
void TEntityIndexesPage::IndexButtonClick(QObject* sender) {
  TVELEntity* entity = entity_;
  if (entity == nullptr) return;
  TVELNamedObject* focused = IndexesGrid->GetFocusedObject();
  if (sender == IndexesGrid->AddButton.data()) {
    TVELIndex* added = entity->AddChild<TVELIndex>(true);
    // The new index needs a row before it can be selected.
    IndexesGrid->Refresh();
    SelectIndex(added);
  } else if (sender == IndexesGrid->DeleteButton.data()) {
    if (focused == nullptr) return;
    // Read while the index is still in the list, as its position is used after the deletion to
    // pick the next one.
    const int row = entity->Indexes.IndexOf(focused);
    // Releases the memos, the property editor and the columns grid from the index while it still
    // exists.
    IndexFocusChanged(nullptr);
    IndexesGrid->Refresh();
    entity->Indexes.DeleteObject(focused);
    IndexesGrid->Refresh();
    // The following index has moved up into the freed position. With three indexes, deleting row 1
    // leaves two and selects the former row 2; deleting row 2 also leaves two, 2 < 2 fails and
    // nothing is selected here.
    if (row < entity->Indexes.Count()) SelectIndex(entity->Indexes.GetObject(row));
  }
}

void TEntityIndexesPage::IndexColumnButtonClick(QObject* sender) {
  TVELIndex* index = CurrentIndex;
  if (index == nullptr || entity_ == nullptr) return;
  if (sender == IndexColumnsGrid->AddButton.data()) {
    TStringList names;
    for (int i = 0; i < entity_->Attributes.Count(); ++i) names.push_back(entity_->Attributes.GetObject(i)->GetName());
    // Turns the names picked from the entity's attributes into columns and returns those it
    // created. An empty result means nothing was added, so the grid is left as it is.
    const std::vector<TVELIndexColumn*> added =
        AddIndexAttributeColumns(*index, *entity_, SelectFromStringList("Select index column", {}, names));
    if (added.empty()) return;
    IndexColumnsGrid->Refresh();
    // Several columns can be added at once; the last one is selected.
    IndexColumnsGrid->SelectObject(added.back());
  } else if (sender == IndexColumnsGrid->Add2Button.data()) {
    // An expression column is created without an attribute, hence the null.
    TVELIndexColumn* added = index->AddColumn(nullptr, {});
    IndexColumnsGrid->Refresh();
    IndexColumnsGrid->SelectObject(added);
  } else if (sender == IndexColumnsGrid->DeleteButton.data()) {
    auto* focused = dynamic_cast<TVELIndexColumn*>(IndexColumnsGrid->GetFocusedObject());
    if (focused == nullptr) return;
    // The grid's rows refer to the column objects, so they are dropped before the column is
    // deleted and rebuilt from the list afterwards.
    IndexColumnsGrid->Clear();
    index->DeleteColumn(focused);
    IndexColumnsGrid->Refresh();
  }
}

bool TEntityIndexesPage::CommitEdits() {
  // Both results are stored before they are combined: joining the two calls directly with && would
  // skip the columns grid once the indexes grid refused its value. The memos are written back even
  // after a refusal.
  const bool cellKept = IndexesGrid->EndEditing();
  const bool columnKept = IndexColumnsGrid->EndEditing();
  memos_.WriteBack();
  return cellKept && columnKept;
}

QString TEntityIndexesPage::SubPageText(int subPage) const { return SubPages->PageText(subPage); }
