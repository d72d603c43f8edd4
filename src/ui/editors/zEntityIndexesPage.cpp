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
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

constexpr int kIndexHeaderHeight = 32;
constexpr int kIndexColumnsWidth = 340;
constexpr int kIndexColumnsGap = 16;
constexpr const char* kIndexesWidthsKey = "\\grids\\indexes";
constexpr const char* kNoIndexText = "No index selected.";

}  // namespace

TEntityIndexesPage::TEntityIndexesPage(TVELProject& project, QAbstractButton* okButton,
                                       QAbstractButton* cancelButton, QWidget* parent)
    : QWidget(parent), project_(project), ok_(okButton), cancel_(cancelButton) {
  const TVELDatabaseSettings* settings = project_.DataDictionary.DatabaseSettings.get();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  IndexesGrid = new TVELGrid(this);
  std::string labels;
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
  IndexesGrid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode* node, int) {
    IndexFocusChanged(node != nullptr ? node->Object : nullptr);
  };
  IndexesGrid->LoadColumnWidths(std::string(kAppRegistryKey) + kIndexesWidthsKey);
  layout->addWidget(IndexesGrid, 1);

  pProperties = new QWidget(this);
  auto* properties = new QVBoxLayout(pProperties);
  properties->setContentsMargins(0, 0, 0, 0);
  properties->setSpacing(0);
  auto* header = new QLabel(QStringLiteral("Properties"), pProperties);
  header->setFixedHeight(kIndexHeaderHeight);
  header->setContentsMargins(8, 0, 0, 0);
  properties->addWidget(header);
  IdxPageControl = new QTabWidget(pProperties);
  properties->addWidget(IdxPageControl, 1);
  pProperties->setMinimumHeight(200);
  layout->addWidget(pProperties);

  // General: the property editor, then the column grid at the right.
  auto* general = new QWidget;
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->setContentsMargins(0, 0, 0, 0);
  subPageTexts_[ispGeneral] = new QLabel(general);
  generalLayout->addWidget(subPageTexts_[ispGeneral], 1);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  generalLayout->addLayout(row, 1);
  IndexProperties = new TPropertiesEditor(general);
  IndexProperties->EmptyText = kNoIndexText;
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
  hasCodeLists_ = settings == nullptr || HasIndexCodeLists(*settings);
  if (hasCodeLists_) {
    row->addWidget(IndexProperties, 1);
    row->addSpacing(kIndexColumnsGap);
    pIndexColumns->setFixedWidth(kIndexColumnsWidth);
    row->addWidget(pIndexColumns);
  } else {
    // Nothing to edit at the left: the columns take the whole sub-page.
    IndexProperties->setFixedWidth(0);
    IndexProperties->hide();
    row->addWidget(pIndexColumns, 1);
  }
  IdxPageControl->addTab(general, QStringLiteral("General"));

  memIdxOptions = new QPlainTextEdit;
  memIdxNote = new QPlainTextEdit;
  memIdxToDo = new QPlainTextEdit;
  const std::array<QPlainTextEdit*, ispCount> memos{nullptr, memIdxOptions, memIdxNote, memIdxToDo};
  const char* captions[] = {"General", "Index options", "Note", "To do"};
  for (int i = ispIndexOptions; i < ispCount; ++i) {
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    subPageTexts_[static_cast<std::size_t>(i)] = new QLabel(page);
    pageLayout->addWidget(subPageTexts_[static_cast<std::size_t>(i)], 1);
    pageLayout->addWidget(memos[static_cast<std::size_t>(i)], 1);
    IdxPageControl->addTab(page, QString::fromUtf8(captions[i]));
  }
  for (QLabel* text : subPageTexts_) text->setAlignment(Qt::AlignCenter);
  shown_ = {true, settings != nullptr && settings->enableindexoptions, true, true};
  const TStringList numbered = NumberVisibleTabs(TStringList(std::begin(captions), std::end(captions)),
                                                 std::vector<bool>(shown_.begin(), shown_.end()));
  for (int i = 0; i < ispCount; ++i) {
    IdxPageControl->setTabText(i, ToQString(numbered[static_cast<std::size_t>(i)]));
    IdxPageControl->setTabVisible(i, shown_[static_cast<std::size_t>(i)]);
  }
  for (QPlainTextEdit* memo : {memIdxOptions, memIdxNote, memIdxToDo}) memo->installEventFilter(this);
  connect(IdxPageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) { SubPageChanged(index); }));
  IndexFocusChanged(nullptr);
}

TEntityIndexesPage::~TEntityIndexesPage() {
  for (QPlainTextEdit* memo : {memIdxOptions, memIdxNote, memIdxToDo}) memo->removeEventFilter(this);
  Guarded([this] { IndexesGrid->SaveColumnWidths(std::string(kAppRegistryKey) + kIndexesWidthsKey); });
}

void TEntityIndexesPage::Bind(TVELEntity* entity) {
  entity_ = entity;
  IndexColumnsGrid->Clear();
  IndexColumnsGrid->Rows = nullptr;
  IndexesGrid->Clear();
  IndexesGrid->Rows = entity != nullptr ? &entity->Indexes : nullptr;
  IndexFocusChanged(nullptr);
}

void TEntityIndexesPage::Opened() {
  IndexesGrid->Refresh();
  if (entity_ != nullptr && entity_->Indexes.Count() > 0)
    SelectIndex(entity_->Indexes.GetObject(0));
  else
    IndexFocusChanged(nullptr);
  IdxPageControl->setCurrentIndex(ispGeneral);
}

void TEntityIndexesPage::IndexFocusChanged(TVELNamedObject* object) {
  // What was typed for the index that loses the focus stays with it.
  if (CurrentIndex != nullptr && CurrentIndex != object)
    for (QPlainTextEdit* memo : {memIdxOptions, memIdxNote, memIdxToDo}) WriteMemo(memo);
  CurrentIndex = dynamic_cast<TVELIndex*>(object);
  TVELIndex* index = CurrentIndex;
  IndexProperties->SetObject(index);
  IndexProperties->Relayout();
  IndexColumnsGrid->Clear();
  IndexColumnsGrid->Rows = index != nullptr ? &index->Columns : nullptr;
  IndexColumnsGrid->Refresh();
  SetMemoText(*memIdxOptions, index ? index->IndexOptions : std::string());
  SetMemoText(*memIdxNote, index ? index->Note : std::string());
  SetMemoText(*memIdxToDo, index ? index->ToDo : std::string());
  for (QWidget* control : std::initializer_list<QWidget*>{memIdxOptions, memIdxNote, memIdxToDo, pIndexColumns})
    control->setVisible(index != nullptr);
  IndexProperties->setVisible(index != nullptr && hasCodeLists_);
  for (QLabel* text : subPageTexts_) {
    text->setText(index ? QString() : QString::fromUtf8(kNoIndexText));
    text->setVisible(index == nullptr);
  }
}

void TEntityIndexesPage::SelectIndex(TVELNamedObject* index) {
  QTreeView* view = IndexesGrid->View();
  if (view->model() != nullptr && view->model()->rowCount() > 0) view->setCurrentIndex(view->model()->index(0, 0));
  IndexesGrid->SelectObject(index);
  IndexFocusChanged(IndexesGrid->GetFocusedObject());
}

void TEntityIndexesPage::IndexButtonClick(QObject* sender) {
  TVELEntity* entity = entity_;
  if (entity == nullptr) return;
  TVELNamedObject* focused = IndexesGrid->GetFocusedObject();
  if (sender == IndexesGrid->AddButton.data()) {
    TVELIndex* added = entity->AddChild<TVELIndex>(true);
    IndexesGrid->Refresh();
    SelectIndex(added);
  } else if (sender == IndexesGrid->DeleteButton.data()) {
    if (focused == nullptr) return;
    const int row = entity->Indexes.IndexOf(focused);
    IndexFocusChanged(nullptr);
    IndexesGrid->Refresh();
    entity->Indexes.DeleteObject(focused);
    IndexesGrid->Refresh();
    if (row < entity->Indexes.Count()) SelectIndex(entity->Indexes.GetObject(row));
  }
}

void TEntityIndexesPage::IndexColumnButtonClick(QObject* sender) {
  TVELIndex* index = CurrentIndex;
  if (index == nullptr || entity_ == nullptr) return;
  if (sender == IndexColumnsGrid->AddButton.data()) {
    TStringList names;
    for (int i = 0; i < entity_->Attributes.Count(); ++i) names.push_back(entity_->Attributes.GetObject(i)->GetName());
    const std::vector<TVELIndexColumn*> added =
        AddIndexAttributeColumns(*index, *entity_, SelectFromStringList("Select index column", {}, names));
    if (added.empty()) return;
    IndexColumnsGrid->Refresh();
    IndexColumnsGrid->SelectObject(added.back());
  } else if (sender == IndexColumnsGrid->Add2Button.data()) {
    TVELIndexColumn* added = index->AddColumn(nullptr, {});
    IndexColumnsGrid->Refresh();
    IndexColumnsGrid->SelectObject(added);
  } else if (sender == IndexColumnsGrid->DeleteButton.data()) {
    auto* focused = dynamic_cast<TVELIndexColumn*>(IndexColumnsGrid->GetFocusedObject());
    if (focused == nullptr) return;
    IndexColumnsGrid->Clear();
    index->DeleteColumn(focused);
    IndexColumnsGrid->Refresh();
  }
}

bool TEntityIndexesPage::CommitEdits() {
  const bool cellKept = IndexesGrid->EndEditing();
  const bool columnKept = IndexColumnsGrid->EndEditing();
  for (QPlainTextEdit* memo : {memIdxOptions, memIdxNote, memIdxToDo}) WriteMemo(memo);
  return cellKept && columnKept;
}

QString TEntityIndexesPage::SubPageText(int subPage) const {
  if (subPage < 0 || subPage >= ispCount) return {};
  QLabel* text = subPageTexts_[static_cast<std::size_t>(subPage)];
  return text->isHidden() ? QString() : text->text();
}

void TEntityIndexesPage::SubPageChanged(int index) {
  QPlainTextEdit* memo = index == ispIndexOptions ? memIdxOptions
                         : index == ispNote       ? memIdxNote
                         : index == ispToDo       ? memIdxToDo
                                                  : nullptr;
  if (memo != nullptr && memo->isVisible()) memo->setFocus();
}

void TEntityIndexesPage::WriteMemo(QPlainTextEdit* memo) {
  if (CurrentIndex == nullptr) return;
  const std::string text = MemoText(*memo);
  if (memo == memIdxOptions) {
    if (CurrentIndex->IndexOptions != text) CurrentIndex->IndexOptions = text;
    return;
  }
  TRareString& target = memo == memIdxNote ? CurrentIndex->Note : CurrentIndex->ToDo;
  if (target != text) target = text;
}

bool TEntityIndexesPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut)
    for (QPlainTextEdit* memo : {memIdxOptions, memIdxNote, memIdxToDo})
      if (watched == memo) WriteMemo(memo);
  return QWidget::eventFilter(watched, event);
}
